#pragma once
// A label that shows the speed unit and switches between km/h and mph when clicked; the choice
// is stored and applies to every speed the game shows.

#include "Engine/UI/Graphic.h"
#include "Engine/UI/Selectable.h"
#include "common/Enums.h"

namespace Torvan {

/// Put it on the label's widget (RectTransform and Text) so clicks on the label reach it. The
/// stored choice ("MeasurementSystem": 0 kilometres, 1 miles) is laid over the game settings
/// when they load (see B::Settings), so a level started directly uses it too.
class UnitsSwitch : public Engine::Selectable {
 public:
  // ---- authored ----
  Engine::Handle<Engine::Text> CurrentUnitsText;  ///< shows "Units: km/h" or "Units: mph"; optional

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  /// The other unit: stored, applied to the settings and shown.
  void OnPointerClick(const Engine::PointerEvent& event) override;

 private:
  void Show();
};

}  // namespace Torvan
