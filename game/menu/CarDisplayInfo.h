#pragma once
// The menu's caption of the car on the stand: its name and a few figures.

#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Graphic.h"

namespace Torvan {

class CarController;
class CarSelector;

/// Follows a CarSelector: whenever the car on display changes, NameText shows its vehicle name
/// and FiguresText its peak power, mass and driven axles ("150 kW   1100 kg   front-wheel
/// drive"). A display object that is not a car shows its object name and no figures.
class CarDisplayInfo : public Engine::Component {
 public:
  // ---- authored ----
  Engine::Handle<CarSelector> Selector;   ///< required; without it the texts stay as authored
  Engine::Handle<Engine::Text> NameText;     ///< optional
  Engine::Handle<Engine::Text> FiguresText;  ///< optional

  void Reflect(Engine::FieldVisitor& v) override;
  void OnUpdate() override;

  /// Peak engine power in kW over the engine's rev range, from its torque curve.
  static float PeakPowerKW(const CarController& car);
  /// The figures line for `car`.
  static std::string Figures(const CarController& car);

 private:
  Engine::Handle<Engine::SceneObject> _Shown;
  bool _Written = false;
};

}  // namespace Torvan
