/*
 * Records the driven car as rows of floats and turns them into CSV text or a chart. FixedStep
 * advances the clock; DeliverReports looks up the current car, lets Follow note a change of car,
 * and stores what Sample reads. Values are tied to their columns by position alone, so BuildHeader
 * and Sample must list them in the same order. Text cells are kept as indices into a shared string
 * table, which Csv turns back into words.
 */
#include "Telemetry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "CarEvents.h"
#include "DrivenCar.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "SvgPlot.h"
#include "common/C.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundConfig.h"
#include "vehicles/Wheel.h"

namespace TorvanApp {

namespace {

// Positions in a row that Svg reads; they must agree with the start of both BuildHeader and
// Sample.
constexpr std::size_t TimeColumn = 0;
constexpr std::size_t SpeedKmhColumn = 2;
constexpr std::size_t RpmColumn = 3;
constexpr std::size_t GearColumn = 4;
constexpr float Degrees = 57.29578f;

float Flag(bool value) { return value ? 1.0f : 0.0f; }

// Heading 0..360 (0 along +z, 90 along +x), yaw rate (deg/s, positive turning right), pitch
// (nose up positive, -90..90) and roll (positive leaning onto the right side, -180..180).
std::vector<float> BodyColumns(const Torvan::CarController& car) {
  const Engine::Transform& body = car.GetTransform();
  const glm::vec3 position = body.Position();
  const glm::vec3 forward = body.Forward();
  // atan2 gives -180 to 180, and negative results are raised by 360 below: a car facing -x gets
  // -90, stored as 270.
  const float heading = std::atan2(forward.x, forward.z) * Degrees;
  const Engine::Rigidbody* rb = car.RB();
  // The order is that of the header names from position_x to roll. The clamp keeps a forward
  // vector slightly longer than 1 from turning asin into NaN.
  return {position.x,
          position.y,
          position.z,
          heading < 0 ? heading + 360 : heading,
          rb ? rb->AngularVelocity().y * Degrees : 0.0f,
          std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * Degrees,
          std::atan2(-body.Right().y, body.Up().y) * Degrees};
}

// Quotes a text cell only when it needs it, so plain names stay plain.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the cell is doubled, so a"b comes out as "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

}  // namespace

Telemetry::Telemetry(Engine::Runtime& runtime, const DrivenCar& driven) : _Driven(driven) {
  Engine::SceneObject& holder = runtime.GetScene().CreateObject("TelemetryEvents");
  holder.MarkPersistent();  // a restart (F3) must not end the recording
  _Events = holder.AddComponent<CarEvents>();
  BuildHeader(0);  // replaced at the first row, once the car's wheels are known
}

// Replaces the header and the text flags together. The width is 28 columns plus 8 per wheel, 60
// for four wheels, and must stay fixed once rows exist.
void Telemetry::BuildHeader(std::size_t wheels) {
  _Wheels = wheels;
  // The plot and existing scripts read the first columns by position: new ones go after them.
  _Header = {"time",  "speed_ms",      "speed_kmh", "EngineRPM", "CurrentGear", "throttle_pedal", "throttle",
             "brake_pedal", "brake", "CurrentSteerAngle", "VelocityAngle"};
  for (std::size_t i = 0; i < _Wheels; ++i) {
    _Header.push_back(fmt::format("wheel{}_forward_slip", i));
    _Header.push_back(fmt::format("wheel{}_sideways_slip", i));
    _Header.push_back(fmt::format("wheel{}_grounded", i));
  }
  for (const char* name : {"ABSIsActive", "TCSMultiplayer", "InBoost", "CurrentTurbo", "position_x", "position_y",
                           "position_z", "heading", "yaw_rate", "pitch", "roll"}) {
    _Header.push_back(name);
  }
  // Every column so far is numeric. From here on each name pushed to the header needs its own
  // flag, or Csv would read the wrong flag for later columns.
  _IsText.assign(_Header.size(), false);
  for (std::size_t i = 0; i < _Wheels; ++i) {
    for (const char* field : {"rpm", "SuspensionPos", "WheelTemperature", "ground", "CurrentBrakeTorque"}) {
      _Header.push_back(fmt::format("wheel{}_{}", i, field));
      // The string_view makes this compare characters; two plain char pointers would compare
      // addresses.
      _IsText.push_back(std::string_view(field) == "ground");
    }
  }
  for (const char* name : {"InHandBrake", "InChangeGear", "InCutOff", "EngineLoad", "EngineHealth", "events"}) {
    _Header.push_back(name);
    _IsText.push_back(std::string_view(name) == "events");
  }
}

// Gives each distinct string one index, in order of first use, with "" already at 0. emplace
// leaves an existing entry alone and returns its index. A float holds whole numbers exactly up to
// 16,777,216, far more than the distinct texts expected here.
float Telemetry::Text(const std::string& text) {
  const auto [it, added] = _TextIndex.emplace(text, static_cast<float>(_Texts.size()));
  if (added) _Texts.push_back(text);
  return it->second;
}

void Telemetry::Follow(Torvan::CarController& car) {
  CarEvents* events = _Events.Get();
  if (_Followed && events) {
    const Torvan::GameController* game = Torvan::GameController::Instance();
    // Decided from the old handles, so it must run before they are overwritten below. An old car
    // that still resolves means a switch; if it is gone, the same game controller means a rebuild
    // and a different one a restart. The first car followed gets no note.
    const char* why = _Car ? "switch" : game == _Game.Get() ? "rebuild" : "restart";
    events->Note(fmt::format("{} {}", why, car.GetSceneObject().Name));
  }
  _Followed = true;
  _Car = &car;
  _Game = Torvan::GameController::Instance();
  if (events) events->Watch(car);
}

// Summed as a double so that many small steps lose little precision; Sample narrows it to float
// for the row.
void Telemetry::FixedStep(float dt) { _Time += dt; }

void Telemetry::DeliverReports() {
  Torvan::CarController* car = _Driven.Car();
  // Without a car no row is written, yet the clock has moved on, so the time column shows a gap.
  if (!car) return;
  if (car != _Car.Get()) Follow(*car);
  // Must come before Sample, which loops over the wheel count set here. After the first row the
  // layout stays as it is.
  if (_Rows.empty()) BuildHeader(car->Wheels.size());
  _Rows.push_back(Sample(*car));
}

// Not const, because Text may add new strings to the table while the row is being built.
Telemetry::Row Telemetry::Sample(const Torvan::CarController& car) {
  const Torvan::ICarControl* driver = car.CarControl();
  Row row;
  // These eleven values match the fixed start of the header. The pedal values come from the driver
  // and are 0 without one; throttle and brake come from the car itself.
  row.Values = {static_cast<float>(_Time),
                car.CurrentSpeed(),
                car.CurrentSpeed() * Torvan::C::KPHMult,
                car.EngineRPM(),
                static_cast<float>(car.CurrentGear()),
                driver ? driver->Acceleration() : 0.0f,
                car.CurrentAcceleration(),
                driver ? driver->BrakeReverse() : 0.0f,
                car.CurrentBrake(),
                car.CurrentSteerAngle(),
                car.VelocityAngle()};
  // Gives null past the end of this car's wheel list, so the loops below still fill every wheel
  // column.
  const auto wheel = [&](std::size_t i) { return i < car.Wheels.size() ? car.Wheels[i].Get() : nullptr; };
  for (std::size_t i = 0; i < _Wheels; ++i) {
    const Torvan::Wheel* w = wheel(i);
    row.Values.insert(row.Values.end(), {w ? w->CurrentForwardSlip() : 0.0f, w ? w->CurrentSidewaysSlip() : 0.0f,
                                         Flag(w && w->IsGrounded())});
  }
  row.Values.insert(row.Values.end(),
                    {Flag(car.ABSIsActive()), car.TCSMultiplayer(), Flag(car.InBoost()), car.CurrentTurbo()});
  const std::vector<float> body = BodyColumns(car);
  row.Values.insert(row.Values.end(), body.begin(), body.end());
  // A second pass over the wheels, because these columns stand after the body columns in the
  // header.
  for (std::size_t i = 0; i < _Wheels; ++i) {
    const Torvan::Wheel* w = wheel(i);
    const Torvan::GroundConfig* ground = w ? w->CurrentGroundConfig().get() : nullptr;
    row.Values.insert(row.Values.end(), {w ? w->RPM() : 0.0f, w ? w->SuspensionPos() : 0.0f,
                                         w ? w->WheelTemperature() : 0.0f, Text(ground ? ground->Caption : ""),
                                         w ? w->CurrentBrakeTorque() : 0.0f});
  }
  CarEvents* events = _Events.Get();
  row.Values.insert(row.Values.end(), {Flag(car.InHandBrake()), Flag(car.InChangeGear()), Flag(car.InCutOff()),
                                       car.EngineLoad(), car.EngineHealth(), Text(events ? events->Take() : "")});
  return row;
}

std::string Telemetry::Csv() const {
  std::string csv;
  for (std::size_t i = 0; i < _Header.size(); ++i) csv += (i ? "," : "") + _Header[i];
  csv += '\n';
  for (const Row& row : _Rows) {
    for (std::size_t i = 0; i < row.Values.size(); ++i) {
      if (i) csv += ',';
      if (_IsText[i]) {
        // The cell holds an index made by Text, so the cast recovers it exactly.
        csv += CsvField(_Texts[static_cast<std::size_t>(row.Values[i])]);
      } else {
        // Nine significant digits print every float exactly, so equal runs give equal files.
        csv += fmt::format("{:.9g}", row.Values[i]);
      }
    }
    csv += '\n';
  }
  return csv;
}

// With no rows the three series are empty, and the chart shows bare panels over a time axis from 0
// to 1.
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
