#pragma once
// The race's scoreboard: laps, lap times and positions of every car on the level's path, and the
// player's lap and position on the screen.

#include <cstdint>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Graphic.h"
#include "ai/AIPath.h"
#include "vehicles/CarController.h"

namespace Torvan {

/// One car's standing.
struct RaceEntry {
  Engine::Handle<CarController> Car;  ///< absent once the car is destroyed (its standing freezes)
  /// m along the path from the lap line, counting laps: negative behind the line before the
  /// start, Length × laps + the distance into the current lap afterwards.
  float Progress = 0;
  /// Times the car has crossed the lap line going forwards (the start counts once).
  std::int32_t Crossings = 0;
  /// s of game time of each lap, in order.
  std::vector<float> LapTimes;
  /// s of game time of the last crossing.
  float LastLineTime = 0;
  /// 1-based place in the race, by laps and distance; finishers keep the order they finished in.
  std::int32_t Position = 0;
  /// 1-based order of finishing; 0 while racing.
  std::int32_t FinishOrder = 0;
  /// Index of the path segment the car was last nearest to (internal tracking).
  std::int32_t Segment = 0;
};

/// Tracks every car present at the start by projecting it onto the path's polyline near where
/// it was the step before, so a car never jumps to a part of the lap it is merely close to. A
/// car counts a lap each time it crosses the lap line (the path's first waypoint) further than
/// before; reversing over the line takes the distance back but not the lap.
///
/// Needs a closed path of positive length (the one set, else AIPath.FirstPath); without one it
/// logs "[<object>] RaceProgress without a closed AIPath" and disables itself. The labels are
/// optional.
class RaceProgress : public Engine::Component {
 public:
  // ---- authored ----
  /// Laps of the race, >= 1.
  std::int32_t Laps = 3;
  /// The path that defines the lap; AIPath.FirstPath when empty.
  Engine::Handle<Torvan::AIPath> AIPath;
  /// Shows "Lap n/N" for the player's car; optional.
  Engine::Handle<Engine::Text> LapText;
  /// Shows "Position p/M" for the player's car; optional.
  Engine::Handle<Engine::Text> PositionText;
  /// Shown once the player's car finishes the race (the end-of-run buttons); optional.
  Engine::Handle<Engine::SceneObject> EndOfRunScreen;

  void Reflect(Engine::FieldVisitor& v) override;
  std::string OnLoaded() override;
  /// Finds the path and every car in the scene and places each on the lap.
  void OnStart() override;
  /// Moves every car along the lap, counts its laps and ranks the field.
  void OnPhysicsStep() override;
  /// Writes the player's lap and position into the labels ("Finished p/M" once it has), and
  /// shows EndOfRunScreen when the player's car finishes.
  void OnUpdate() override;

  /// Every tracked car, in the order found.
  const std::vector<RaceEntry>& Entries() const { return _Entries; }
  /// The standing of `car`; nullptr when it is not tracked.
  const RaceEntry* EntryOf(const CarController& car) const;
  /// 1..Laps: the lap `entry` is on (the last one once it has finished).
  std::int32_t LapOf(const RaceEntry& entry) const;
  /// Cars that have finished.
  std::int32_t Finishers() const { return _Finishers; }

 private:
  float Along(RaceEntry& entry, const glm::vec3& position, bool anywhere) const;
  void Advance(RaceEntry& entry, float now);
  void Rank();
  const RaceEntry* PlayerEntry() const;

  std::vector<RaceEntry> _Entries;
  std::int32_t _Finishers = 0;
  bool _EndShown = false;
};

}  // namespace Torvan
