#pragma once
// The circuit without its grid, game controller or player, filled with computer-driven cars of
// the three templates: for the race benchmarks and the soak run.

#include <cstddef>
#include <memory>

#include "Engine/Runtime.h"

namespace TorvanBench {

class CircuitField {
 public:
  /// `count` race cars in three lanes: spread evenly round the lap when `spacing` is 0, else
  /// bunched `spacing` metres apart along the path from the start (a pack that crashes). The
  /// field runs `warmUpSteps` fixed steps before it returns.
  explicit CircuitField(int count, float spacing = 0, int warmUpSteps = 150);
  ~CircuitField();

  void Step();
  /// One whole 20 ms frame: the step plus every car's sound, effects, lights and presentation.
  void Frame();
  /// m/s, mean speed of the field; drivers that failed to start leave their cars standing.
  float MeanSpeed() const;
  std::size_t Cars() const { return _Cars; }
  /// s the drivers' own steps took since the last call.
  double TakeDriverSeconds();
  Engine::Runtime& GetRuntime() { return *_Runtime; }

 private:
  double _DriverSeconds = 0;  // before the runtime: the drivers write here until it is gone
  std::unique_ptr<Engine::Runtime> _Runtime;
  std::size_t _Cars = 0;
};

}  // namespace TorvanBench
