#pragma once
// What a driver (the player's input or a computer driver) offers a car.

namespace Torvan {

/// Implemented by driver components; the car samples it every physics step. Implementations keep
/// each value inside its range.
class ICarControl {
 public:
  virtual ~ICarControl() = default;

  /// Throttle, 0..1.
  virtual float Acceleration() const = 0;
  /// Brake pedal, 0..1; the throttle when reversing with an automatic gearbox.
  virtual float BrakeReverse() const = 0;
  /// Steering demand, -1 (left) .. 1 (right).
  virtual float Horizontal() const = 0;
  /// Rider's pitch demand, -1..1 (motorbikes only).
  virtual float Pitch() const = 0;
  /// Hand brake held.
  virtual bool HandBrake() const = 0;
  /// Boost requested.
  virtual bool Boost() const = 0;
};

}  // namespace Torvan
