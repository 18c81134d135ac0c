#pragma once
// Shows an object a while after this component becomes active: the end-of-run buttons a few
// seconds after a crash script switches this on with its effects.

#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Routine.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

/// Each time it is enabled, Target is activated Delay seconds of game time later (unless this
/// is disabled first). Without Target, the object at TargetPath is shown: a car template cannot
/// point at its level's canvas, so it names it; a path that leads nowhere is one error line.
/// Neither: nothing happens.
class ShowLater : public Engine::Component {
 public:
  // ---- authored ----
  Engine::Handle<Engine::SceneObject> Target;  ///< the object to show
  /// "/Root/Child/..." of the object to show in the live scene, inactive ones included, looked up
  /// when it is due; used when Target is unset.
  std::string TargetPath;
  float Delay = 3;                             ///< s of game time, 0..

  void Reflect(Engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Routine Wait();
  Engine::SceneObject* FindTarget() const;

  Engine::RoutineHandle _Waiting;
};

}  // namespace Torvan
