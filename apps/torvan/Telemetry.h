#pragma once
// One row per physics step of a car, for tuning: written as CSV and drawn as an SVG chart.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Engine/Runtime.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {
class CarController;
class GameController;
}  // namespace Torvan

namespace TorvanApp {

class CarEvents;
class DrivenCar;

/// Attached to the runtime as a system, after the physics world: it samples once each step's
/// collisions are reported, so a collision lands in the row of the step that made it. It follows
/// `driven` from car to car (switch, rebuild, restart) and notes each change in the events
/// column. The wheel columns are those of the first car sampled; a later car with fewer wheels
/// leaves the rest at 0 and "".
class Telemetry final : public Engine::System {
 public:
  /// Makes a persistent scene object of `runtime`'s scene that hears the driven car's events.
  Telemetry(Engine::Runtime& runtime, const DrivenCar& driven);

  void FixedStep(float dt) override;
  void DeliverReports() override;

  /// The CSV text: a header line, then one line per recorded step.
  std::string Csv() const;
  /// Speed, engine speed and gear against time.
  std::string Svg(const std::string& title) const;
  std::size_t Rows() const { return _Rows.size(); }

 private:
  struct Row {
    std::vector<float> Values;  // in the order of the header; text columns hold an index into _Texts
  };
  void BuildHeader(std::size_t wheels);
  void Follow(Torvan::CarController& car);
  float Text(const std::string& text);
  Row Sample(const Torvan::CarController& car);

  const DrivenCar& _Driven;
  std::vector<std::string> _Header;
  std::vector<bool> _IsText;  // per column
  std::vector<Row> _Rows;
  std::vector<std::string> _Texts{""};
  std::map<std::string, float> _TextIndex{{"", 0.0f}};
  Engine::Handle<CarEvents> _Events;
  Engine::Handle<Torvan::CarController> _Car;
  Engine::Handle<Torvan::GameController> _Game;
  std::size_t _Wheels = 0;
  bool _Followed = false;
  double _Time = 0;
};

}  // namespace TorvanApp
