#include "Telemetry.h"


#include <fmt/format.h>

#include "SvgPlot.h"
#include "common/C.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace TorvanApp {

namespace {

constexpr std::size_t TimeColumn = 0;
constexpr std::size_t SpeedKmhColumn = 2;
constexpr std::size_t RpmColumn = 3;
constexpr std::size_t GearColumn = 4;

}  // namespace

Telemetry::Telemetry(Torvan::CarController& car) : _Car(&car), _Wheels(car.Wheels.size()) {
  _Header = {"time",  "speed_ms",      "speed_kmh", "EngineRPM", "CurrentGear", "throttle_pedal", "throttle",
             "brake_pedal", "brake", "CurrentSteerAngle", "VelocityAngle"};
  for (std::size_t i = 0; i < _Wheels; ++i) {
    _Header.push_back(fmt::format("wheel{}_forward_slip", i));
    _Header.push_back(fmt::format("wheel{}_sideways_slip", i));
    _Header.push_back(fmt::format("wheel{}_grounded", i));
  }
  for (const char* name : {"ABSIsActive", "TCSMultiplayer", "InBoost", "CurrentTurbo"}) _Header.push_back(name);
}

void Telemetry::FixedStep(float dt) {
  _Time += dt;
  const Torvan::CarController* car = _Car.Get();
  if (!car) return;
  const Torvan::ICarControl* driver = car->CarControl();
  Row row;
  row.Values = {static_cast<float>(_Time),
                car->CurrentSpeed(),
                car->CurrentSpeed() * Torvan::C::KPHMult,
                car->EngineRPM(),
                static_cast<float>(car->CurrentGear()),
                driver ? driver->Acceleration() : 0.0f,
                car->CurrentAcceleration(),
                driver ? driver->BrakeReverse() : 0.0f,
                car->CurrentBrake(),
                car->CurrentSteerAngle(),
                car->VelocityAngle()};
  for (std::size_t i = 0; i < _Wheels; ++i) {
    const Torvan::Wheel* wheel = i < car->Wheels.size() ? car->Wheels[i].Get() : nullptr;
    row.Values.push_back(wheel ? wheel->CurrentForwardSlip() : 0.0f);
    row.Values.push_back(wheel ? wheel->CurrentSidewaysSlip() : 0.0f);
    row.Values.push_back(wheel && wheel->IsGrounded() ? 1.0f : 0.0f);
  }
  row.Values.push_back(car->ABSIsActive() ? 1.0f : 0.0f);
  row.Values.push_back(car->TCSMultiplayer());
  row.Values.push_back(car->InBoost() ? 1.0f : 0.0f);
  row.Values.push_back(car->CurrentTurbo());
  _Rows.push_back(std::move(row));
}

std::string Telemetry::Csv() const {
  std::string csv;
  for (std::size_t i = 0; i < _Header.size(); ++i) csv += (i ? "," : "") + _Header[i];
  csv += '\n';
  for (const Row& row : _Rows) {
    for (std::size_t i = 0; i < row.Values.size(); ++i) {
      if (i) csv += ',';
      // Nine significant digits print every float exactly, so equal runs give equal files.
      csv += fmt::format("{:.9g}", row.Values[i]);
    }
    csv += '\n';
  }
  return csv;
}

std::string Telemetry::Svg(const std::string& title) const {
  std::vector<float> times;
  PlotSeries speed{"speed", "km/h", "#1f77b4", {}, false};
  PlotSeries rpm{"EngineRPM", "rev/min", "#d62728", {}, false};
  PlotSeries gear{"CurrentGear", "gear", "#2ca02c", {}, true};
  for (const Row& row : _Rows) {
    times.push_back(row.Values[TimeColumn]);
    speed.Values.push_back(row.Values[SpeedKmhColumn]);
    rpm.Values.push_back(row.Values[RpmColumn]);
    gear.Values.push_back(row.Values[GearColumn]);
  }
  return RenderSvgPlot(title, times, {speed, rpm, gear});
}

}  // namespace TorvanApp
