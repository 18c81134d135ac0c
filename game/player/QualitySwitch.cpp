/*
 * Cycles the graphics quality level with the stored preference as the source: start and click both
 * settle the stored index first and then hand it to Apply, which sets the engine's level and
 * rewrites the label.
 */
#include "player/QualitySwitch.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/Preferences.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "common/MathExtentions.h"

namespace Torvan {

namespace {
constexpr const char* QualityKey = "Quality";
}

void QualitySwitch::Reflect(Engine::FieldVisitor& v) {
  Engine::Selectable::Reflect(v);
  v.Visit("CurrentFpsText", CurrentFpsText);
}

std::int32_t QualitySwitch::QualityIndex() const {
  Engine::Runtime& runtime = GetScene().GetRuntime();
  // The fallback means that without a stored choice OnStart simply applies the level already in
  // force.
  return runtime.GetPreferences().GetInt(QualityKey, runtime.QualityLevel());
}

void QualitySwitch::SetQualityIndex(std::int32_t index) { GetScene().GetRuntime().GetPreferences().SetInt(QualityKey, index); }

void QualitySwitch::OnStart() {
  const std::int32_t count = static_cast<std::int32_t>(GetScene().GetRuntime().QualityLevelNames().size());
  std::int32_t index = QualityIndex();
  if (index < 0 || index >= count) {
    // A stored level from a longer list must not leave the game without a valid level.
    Engine::Log::Error("[{}] QualitySwitch: stored \"{}\" {} is not one of the levels 0..{}; using the nearest",
                       GetSceneObject().Name, QualityKey, index, count - 1);
    index = std::clamp(index, 0, count - 1);
    SetQualityIndex(index);
  }
  Apply(index);
}

void QualitySwitch::OnPointerClick(const Engine::PointerEvent& /*event*/) {
  const std::int32_t count = static_cast<std::int32_t>(GetScene().GetRuntime().QualityLevelNames().size());
  // The upper bound is the last valid index, so with three levels index 2 steps to 3 and wraps to
  // 0. The result is stored first because Apply is given the value read back.
  SetQualityIndex(MathExtentions::Repeat(QualityIndex() + 1, 0, count - 1));
  Apply(QualityIndex());
}

void QualitySwitch::Apply(std::int32_t index) {
  Engine::Runtime& runtime = GetScene().GetRuntime();
  runtime.SetQualityLevel(index);
  if (CurrentFpsText) {
    // The name is looked up by the level the runtime reports after the change, not by the index
    // passed in.
    CurrentFpsText->Text = fmt::format("Quality: {}", runtime.QualityLevelNames()[static_cast<std::size_t>(runtime.QualityLevel())]);
  }
}

}  // namespace Torvan
