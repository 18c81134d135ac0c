#pragma once
// The end of a pursuit: the player's car is caught when a chaser holds it nearly stopped at
// close range for a moment.

#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Graphic.h"

namespace Torvan {

class PursuitAIControl;

/// Every physics step: the player's car (the game controller's) counts as pinned while a pursuit
/// driver's car is within CatchDistance and the player's car is either slower than
/// MaxPlayerSpeed or not under its own power (no throttle: a chaser is shoving it along);
/// pinned for HoldTime seconds of game time in a row, it is caught, once: MessageText shows
/// "Caught" and EndOfRunScreen comes up. Without a player's car or chasers nothing happens.
class PursuitCatch : public Engine::Component {
 public:
  // ---- authored ----
  float CatchDistance = 6;     ///< m between the two cars' bodies' centres, > 0
  float MaxPlayerSpeed = 3;    ///< m/s, the player's car counts as held below it
  float HoldTime = 2;          ///< s of game time pinned in a row, > 0
  Engine::Handle<Engine::SceneObject> EndOfRunScreen;  ///< shown once caught; optional
  Engine::Handle<Engine::Text> MessageText;            ///< shows "Caught" once caught; optional

  void Reflect(Engine::FieldVisitor& v) override;
  /// Finds the level's chasers once; they are all there from the start.
  void OnStart() override;
  void OnPhysicsStep() override;

  bool Caught() const { return _Caught; }
  /// s the player's car has been pinned in a row.
  float PinnedTime() const { return _Pinned; }

 private:
  bool Pinned() const;

  std::vector<Engine::Handle<PursuitAIControl>> _Chasers;
  float _Pinned = 0;
  bool _Caught = false;
};

}  // namespace Torvan
