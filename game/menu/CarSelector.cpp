/*
 * Steps a shared index through a list of car templates and keeps one instance of the chosen one on
 * the stand. The arrows change carIndex and then call DisplayCar, which OnStart also uses for the
 * first car. Because carIndex is static, a selector in a newly loaded scene opens on the car
 * chosen before.
 */
#include "menu/CarSelector.h"

#include "Engine/Scene/Scene.h"

namespace Torvan {

std::int32_t CarSelector::carIndex = 0;

void CarSelector::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("carPrefabs", carPrefabs);
  v.Visit("carDisplayTransform", carDisplayTransform);
  v.Visit("nextButton", nextButton);
  v.Visit("previousButton", previousButton);
}

void CarSelector::OnCreate() {
  if (nextButton) nextButton->OnClick.Add(*this, [this] { NextCar(); });
  if (previousButton) previousButton->OnClick.Add(*this, [this] { PreviousCar(); });
}

void CarSelector::OnStart() { DisplayCar(); }

void CarSelector::NextCar() {
  const auto count = static_cast<std::int32_t>(carPrefabs.size());
  if (count == 0) return;
  carIndex = (carIndex + 1) % count;
  DisplayCar();
}

void CarSelector::PreviousCar() {
  const auto count = static_cast<std::int32_t>(carPrefabs.size());
  if (count == 0) return;
  // With 3 cars, index 0 steps back to 2. The test is needed because a plain remainder of -1 would
  // stay negative.
  carIndex = carIndex - 1 < 0 ? count - 1 : carIndex - 1;
  DisplayCar();
}

void CarSelector::DisplayCar() {
  if (Engine::SceneObject* shown = _currentCar.Get()) GetScene().Destroy(*shown);
  // Cleared before the checks below, so each early return leaves currentCar reporting none.
  _currentCar = {};
  if (carIndex < 0 || carIndex >= static_cast<std::int32_t>(carPrefabs.size())) return;
  const Engine::SceneObject* prefab = carPrefabs[static_cast<std::size_t>(carIndex)].Get();
  if (!prefab) return;
  const Engine::Transform& stand = carDisplayTransform ? *carDisplayTransform : GetTransform();
  _currentCar = GetScene().Instantiate(*prefab, stand.Position(), stand.Rotation());
}

}  // namespace Torvan
