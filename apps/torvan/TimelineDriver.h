#pragma once
// Drives a car from the named inputs, for headless runs with an input timeline.

#include "Engine/Scene/Component.h"
#include "vehicles/ICarControl.h"

namespace Torvan {
class CarController;
}

namespace TorvanApp {

/// Reads "Vertical" (positive: throttle, negative: brake/reverse), "Horizontal", "Pitch",
/// "HandBrake" and "Boost" every step, and the "NextGear", "PrevGear" and "ResetCar" edges every
/// frame, from the engine's input, and hands them to the car on its object.
class TimelineDriver final : public Engine::Component, public Torvan::ICarControl {
 public:
  void OnUpdate() override;

  float Acceleration() const override;
  float BrakeReverse() const override;
  float Horizontal() const override;
  float Pitch() const override;
  bool HandBrake() const override;
  bool Boost() const override;

 private:
  float Axis(const char* name, float lo, float hi) const;
};

}  // namespace TorvanApp
