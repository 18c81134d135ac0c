#pragma once
// The inspector's controls as ImGui widgets.

#include "Engine/UI/FieldInspector.h"

namespace EngineBackends {

/// Draws into the current ImGui window; labels are unique within the ID scope the caller pushed.
class ImGuiControls final : public Engine::InspectorControls {
 public:
  bool Checkbox(const char* label, bool& value) override;
  bool DragInt(const char* label, std::int32_t& value) override;
  bool DragFloats(const char* label, float* values, int count) override;
  bool ColorEdit(const char* label, glm::vec4& rgba) override;
  bool InputText(const char* label, std::string& value) override;
  bool Combo(const char* label, std::int32_t& value, std::span<const Engine::EnumMember> members) override;
  void ReadOnly(const char* label, const std::string& text) override;
  bool BeginGroup(const char* label) override;
  void EndGroup() override;
};

}  // namespace EngineBackends
