/*
 * Writes a caption for the car a CarSelector displays. OnUpdate polls the selector and rewrites
 * the texts only when the displayed object differs from _Shown, the one last captioned. The
 * figures come from the car's own components: power is sampled from the torque curve, and the
 * drive type from where the driven wheels sit.
 */
#include "menu/CarDisplayInfo.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "menu/CarSelector.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace Torvan {

void CarDisplayInfo::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Selector", Selector);
  v.Visit("NameText", NameText);
  v.Visit("FiguresText", FiguresText);
}

void CarDisplayInfo::OnUpdate() {
  const CarSelector* selector = Selector.Get();
  if (!selector) return;
  Engine::SceneObject* shown = selector->currentCar();
  // _Written makes the first pass write even when nothing is on display, where both sides of the
  // comparison are null.
  if (_Written && shown == _Shown.Get()) return;
  // The driven wheels are known from the car's first frame, so the caption waits for it.
  const CarController* car = shown ? shown->GetComponent<CarController>() : nullptr;
  if (car && car->DriveWheels().empty()) return;
  // Recorded only after the wait above, so an early return leaves the change pending for the next
  // frame.
  _Shown = shown;
  _Written = true;
  if (NameText) NameText->Text = car ? car->VehicleName : (shown ? shown->Name : std::string());
  if (FiguresText) FiguresText->Text = car ? Figures(*car) : std::string();
}

// Samples every 50 rpm and keeps the highest value; a range with MaxRPM below the starting point
// gives 0.
float CarDisplayInfo::PeakPowerKW(const CarController& car) {
  const EngineConfig& engine = car.Engine;
  float peak = 0;
  for (float rpm = std::max(engine.MinRPM, 1.0f); rpm <= engine.MaxRPM; rpm += 50) {
    const float torque = engine.MaxMotorTorque * engine.MotorTorqueFromRpmCurve.Evaluate(rpm / 1000);
    // Torque times angular speed, in kW: 300 Nm at 5000 rpm is 300 * 5000 * 2π / 60 / 1000, about
    // 157.
    peak = std::max(peak, torque * rpm * 2 * 3.14159265f / 60 / 1000);
  }
  return peak;
}

std::string CarDisplayInfo::Figures(const CarController& car) {
  int front = 0;
  int rear = 0;
  for (const auto& wheel : car.DriveWheels()) {
    if (!wheel) continue;
    // In the car's own space, so the sign of z tells front from rear whichever way the car is
    // turned.
    const float z = car.GetTransform().InverseTransformPoint(wheel->GetTransform().Position()).z;
    (z >= 0 ? front : rear) += 1;
  }
  const char* drive = front > 0 && rear > 0 ? "four-wheel drive" : front > 0 ? "front-wheel drive" : "rear-wheel drive";
  const float mass = car.RB() ? car.RB()->Mass : 0;
  return fmt::format("{:.0f} kW   {:.0f} kg   {}", PeakPowerKW(car), mass, drive);
}

}  // namespace Torvan
