#pragma once
// A label that shows the graphics quality level and steps to the next one when clicked; the
// choice is stored.

#include <cstdint>

#include "Engine/Scene/Handle.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Selectable.h"

namespace Torvan {

/// Put it on the label's widget (RectTransform and Text) so clicks on the label reach it.
class QualitySwitch : public Engine::Selectable {
 public:
  // ---- authored ----
  /// Shows "Quality: {name}"; optional.
  Engine::Handle<Engine::Text> CurrentFpsText;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Applies QualityIndex and shows it. A stored level outside the engine's list is one error
  /// line and the nearest level is applied and stored.
  void OnStart() override;
  /// The next quality level, wrapping to the first; applied, stored and shown.
  void OnPointerClick(const Engine::PointerEvent& event) override;

  /// The stored level ("Quality"); the engine's current level when never stored.
  std::int32_t QualityIndex() const;
  void SetQualityIndex(std::int32_t index);

 private:
  void Apply(std::int32_t index);
};

}  // namespace Torvan
