/*
 * Flips the speed unit in the shared game settings on a click and stores the choice as a
 * preference. The label is derived from the settings, so it is refreshed after they change.
 * Without settings a click does nothing and the label reads km/h.
 */
#include "menu/UnitsSwitch.h"

#include "Engine/Core/Preferences.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "common/B.h"
#include "common/GameSettings.h"

namespace Torvan {

void UnitsSwitch::Reflect(Engine::FieldVisitor& v) {
  Engine::Selectable::Reflect(v);
  v.Visit("CurrentUnitsText", CurrentUnitsText);
}

void UnitsSwitch::OnStart() { Show(); }

void UnitsSwitch::OnPointerClick(const Engine::PointerEvent& /*event*/) {
  GameBalance::GameSettings* settings = B::GameSettings();
  if (!settings) return;
  // This is the unit being switched to, not the current one.
  const bool miles = settings->EnumMeasurementSystem != MeasurementSystem::Mile;
  settings->EnumMeasurementSystem = miles ? MeasurementSystem::Mile : MeasurementSystem::KM;
  GetScene().GetRuntime().GetPreferences().SetInt(GameBalance::MeasurementSystemPreference, miles ? 1 : 0);
  Show();
}

void UnitsSwitch::Show() {
  const GameBalance::GameSettings* settings = B::GameSettings();
  const bool miles = settings && settings->EnumMeasurementSystem == MeasurementSystem::Mile;
  if (CurrentUnitsText) CurrentUnitsText->Text = miles ? "Units: mph" : "Units: km/h";
}

}  // namespace Torvan
