#pragma once
// A fleet of one vehicle template on the benchmarks' ground tiles, driven by one input timeline.

#include <memory>
#include <string>

#include "Engine/Input/InputTimeline.h"
#include "Engine/Runtime.h"

namespace TorvanBench {

/// `count` clones of the template (a car or a bike) on the grid of CarStart, each driven by a
/// timeline driver that reads the shared timeline: full throttle weaving ±0.3 for three seconds,
/// then two of full braking, over and over, so every phase of a vehicle's step runs. Settled on
/// their wheels for a second before the first measured step.
class VehicleFleet {
 public:
  VehicleFleet(int count, const std::string& vehicleTemplate);
  ~VehicleFleet();
  VehicleFleet(const VehicleFleet&) = delete;
  VehicleFleet& operator=(const VehicleFleet&) = delete;

  /// One whole fixed step: input, every component's step, wheels and Bullet. Kept out of line so
  /// a profile can collect just the steps.
  [[gnu::noinline]] void Step();
  /// Only the components' physics-step handlers (vehicle logic), no physics world.
  void StepLogicOnly();

 private:
  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::InputTimeline _Timeline;
  int _Steps = 0;
};

}  // namespace TorvanBench
