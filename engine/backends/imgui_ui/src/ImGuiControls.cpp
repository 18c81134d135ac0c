/*
 * Maps the inspector's controls onto ImGui widgets; the editing ones write straight into the
 * caller's value and return true in a frame that changed it.
 */
#include "ImGuiControls.h"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

namespace EngineBackends {

bool ImGuiControls::Checkbox(const char* label, bool& value) { return ImGui::Checkbox(label, &value); }

bool ImGuiControls::DragInt(const char* label, std::int32_t& value) { return ImGui::DragInt(label, &value, 0.2f); }

bool ImGuiControls::DragFloats(const char* label, float* values, int count) {
  // A count of 6 edits the first four floats only, and a count of 0 still touches one, so values
  // must point to at least one float.
  return ImGui::DragScalarN(label, ImGuiDataType_Float, values, std::clamp(count, 1, 4), 0.01f, nullptr, nullptr,
                            "%.3f");
}

bool ImGuiControls::ColorEdit(const char* label, glm::vec4& rgba) {
  return ImGui::ColorEdit4(label, &rgba.x, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_AlphaBar);
}

bool ImGuiControls::InputText(const char* label, std::string& value) { return ImGui::InputText(label, &value); }

bool ImGuiControls::Combo(const char* label, std::int32_t& value, std::span<const Engine::EnumMember> members) {
  const auto current = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.Value == value; });
  // A value that matches no member is shown as its number and stays untouched until the user picks
  // a member.
  const std::string shown = current != members.end() ? current->Name : std::to_string(value);
  bool changed = false;
  if (ImGui::BeginCombo(label, shown.c_str())) {
    for (const Engine::EnumMember& member : members) {
      // Picking the current value again is not reported as a change.
      if (ImGui::Selectable(member.Name, member.Value == value) && member.Value != value) {
        value = member.Value;
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

void ImGuiControls::ReadOnly(const char* label, const std::string& text) {
  ImGui::LabelText(label, "%s", text.c_str());
}

// Call EndGroup only after this returned true, because a closed tree node pushes nothing for
// TreePop to take off.
bool ImGuiControls::BeginGroup(const char* label) { return ImGui::TreeNode(label); }

void ImGuiControls::EndGroup() { ImGui::TreePop(); }

}  // namespace EngineBackends
