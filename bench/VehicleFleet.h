#pragma once
// A fleet of one vehicle template on the benchmarks' ground tiles, driven by one input timeline.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Input/InputTimeline.h"
#include "Engine/Runtime.h"

namespace Torvan {
class CarController;
}

namespace TorvanBench {

/// `count` clones of the template (a car or a bike) on the grid of CarStart, each driven by a
/// timeline driver that reads the shared timeline: full throttle weaving ±0.3 for three seconds,
/// then two of full braking, over and over, so every phase of a vehicle's step runs. Settled on
/// their wheels for a second before the first measured step. With `trailer` (a template name)
/// each car tows one, coupled and its hitch closed, in rows far enough apart for the pairs.
class VehicleFleet {
 public:
  VehicleFleet(int count, const std::string& vehicleTemplate, const char* trailer = nullptr);
  ~VehicleFleet();
  VehicleFleet(const VehicleFleet&) = delete;
  VehicleFleet& operator=(const VehicleFleet&) = delete;

  /// One whole fixed step: input, every component's step, wheels and Bullet. Kept out of line so
  /// a profile can collect just the steps.
  [[gnu::noinline]] void Step();
  /// Only the components' physics-step handlers (vehicle logic), no physics world.
  void StepLogicOnly();
  /// Cars towing their trailer now.
  int Towing() const;

 private:
  // A trailer lined up 0.3 m behind the car's hitch, in reach of its coupling volume.
  void AddTrailer(const Torvan::CarController& car, const char* name);

  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::InputTimeline _Timeline;
  std::vector<Torvan::CarController*> _Cars;
  int _Steps = 0;
};

}  // namespace TorvanBench
