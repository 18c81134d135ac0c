#pragma once
// The menu's display stand: shows one car of a list and steps through it.

#include <cstdint>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"

namespace Torvan {

/// The chosen car is one index for the whole run of the program, shared with every CarSpawner:
/// it survives scene loads and is not stored, so every launch starts with the first car.
class CarSelector : public Engine::Component {
 public:
  // ---- authored ----
  /// The cars to show, in selection order (templates); entry i is the display version of the
  /// spawners' entry i.
  std::vector<Engine::Handle<Engine::SceneObject>> carPrefabs;
  /// Where the shown car stands; unset: the selector's own object.
  Engine::Handle<Engine::Transform> carDisplayTransform;
  /// Menu arrows wired to NextCar and PreviousCar at creation; optional.
  Engine::Handle<Engine::Button> nextButton;
  Engine::Handle<Engine::Button> previousButton;

  /// The chosen car, read by CarSpawner; starts 0.
  static std::int32_t carIndex;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Wires the arrows.
  void OnCreate() override;
  /// Shows the chosen car.
  void OnStart() override;

  /// The next car, wrapping to the first. Nothing without cars.
  void NextCar();
  /// The previous car, wrapping to the last. Nothing without cars.
  void PreviousCar();

  /// The car on display, or none.
  Engine::SceneObject* currentCar() const { return _currentCar.Get(); }

 private:
  /// Replaces the car on display by carPrefabs[carIndex]; an index outside the list (another
  /// selector's longer list chose it) shows nothing.
  void DisplayCar();

  Engine::Handle<Engine::SceneObject> _currentCar;
};

}  // namespace Torvan
