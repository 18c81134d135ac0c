#pragma once
// One row per physics step of a car, for tuning: written as CSV and drawn as an SVG chart.

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Runtime.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {
class CarController;
}

namespace TorvanApp {

/// Attached to the runtime as a system, so it samples after the physics world's step.
class Telemetry final : public Engine::System {
 public:
  explicit Telemetry(Torvan::CarController& car);

  void FixedStep(float dt) override;

  /// The CSV text: a header line, then one line per recorded step.
  std::string Csv() const;
  /// Speed, engine speed and gear against time.
  std::string Svg(const std::string& title) const;
  std::size_t Rows() const { return _Rows.size(); }

 private:
  struct Row {
    std::vector<float> Values;  // in the order of the header
  };
  std::vector<std::string> _Header;
  std::vector<Row> _Rows;
  Engine::Handle<Torvan::CarController> _Car;
  std::size_t _Wheels = 0;
  double _Time = 0;
};

}  // namespace TorvanApp
