#pragma once
// Base of the drivers that follow an AIPath: their progress along it as a distance.

#include "Engine/Scene/Handle.h"
#include "ai/AIPath.h"
#include "ai/BaseAIControl.h"

namespace Torvan {

/// Start-up (replacing the base's): takes AIPath.FirstPath when no path is set ("AIPath not
/// found" and disabled when there is none), takes the path's configuration when it has none of
/// its own ("AIConfig not found" and disabled when neither has one), installs itself as the
/// car's driver and places its progress at the route sample (every 0.5 m) nearest to the car.
/// A driver that failed its start-up leaves the car's driver untouched.
///
/// Derived drivers run ProgressUpdate early in every physics step. Progress only moves forward.
class PositioningAIControl : public BaseAIControl {
 public:
  // ---- authored ----
  /// The route followed; AIPath.FirstPath when left empty.
  Engine::Handle<Torvan::AIPath> AIPath;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;

  /// m/s, the route's speed limit at the progress point (last progress update).
  float SpeedLimit() const { return _SpeedLimit; }
  /// m from the route's start; grows past Length lap after lap on a closed route.
  float ProgressDistance() const { return _ProgressDistance; }
  /// The route point at ProgressDistance.
  const RoutePoint& ProgressPoint() const { return _ProgressPoint; }
  /// The route is open and the progress has reached its end.
  bool Finished() const;

 protected:
  /// Moves the progress point forward while it lies behind the car, by the distance the car
  /// covers in one physics step but at least 0.5 m each time, then reads the speed limit there.
  /// One update moves at most one route length, so a car far from a closed route cannot hold
  /// the step in a loop.
  void ProgressUpdate();
  /// The position the driver measures from: its own object's.
  glm::vec3 DriverPosition() const;

 private:
  /// Progress distance (a multiple of 0.5 m) whose route point is nearest to the driver.
  float NearestSampleDistance(const Torvan::AIPath& path) const;

  float _SpeedLimit = 0;
  float _ProgressDistance = 0;
  RoutePoint _ProgressPoint;
};

}  // namespace Torvan
