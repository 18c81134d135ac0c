/*
 * Lets the engine's named inputs drive a car. The car pulls the pedals, steering and switches
 * through the ICarControl getters, which read the input afresh on each call and keep no state.
 * Gear changes and resets go the other way: OnUpdate pushes them to the car, and only while this
 * object is its control.
 */
#include "TimelineDriver.h"

#include <algorithm>

#include "Engine/Input/Input.h"
#include "Engine/Runtime.h"
#include "vehicles/CarController.h"

namespace TorvanApp {

namespace {

// A runtime must be current whenever a control is read.
Engine::Input& InputOf() { return Engine::Runtime::Current()->GetInput(); }

}  // namespace

float TimelineDriver::Axis(const char* name, float lo, float hi) const {
  return std::clamp(InputOf().GetAxis(name), lo, hi);  // non-finite values never get in
}

float TimelineDriver::Acceleration() const { return Axis("Vertical", 0, 1); }
// The negative half of the axis, turned positive: -0.4 gives 0.4, and a throttle input of 0.7 is
// clamped to zero.
float TimelineDriver::BrakeReverse() const { return -Axis("Vertical", -1, 0); }
float TimelineDriver::Horizontal() const { return Axis("Horizontal", -1, 1); }
float TimelineDriver::Pitch() const { return Axis("Pitch", -1, 1); }
bool TimelineDriver::HandBrake() const { return InputOf().GetButton("HandBrake"); }
bool TimelineDriver::Boost() const { return InputOf().GetButton("Boost"); }

void TimelineDriver::OnUpdate() {
  auto* car = GetComponent<Torvan::CarController>();
  // Once another driver took the car (the game's player controller), the edges are not ours.
  if (!car || car->CarControl() != static_cast<Torvan::ICarControl*>(this)) return;
  const Engine::Input& input = InputOf();
  if (input.GetButtonDown("NextGear")) car->NextGear();
  if (input.GetButtonDown("PrevGear")) car->PrevGear();
  if (input.GetButtonDown("ResetCar")) car->ResetVehicle();
}

}  // namespace TorvanApp
