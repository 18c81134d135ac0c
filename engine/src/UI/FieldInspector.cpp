/*
 * Shows a component's fields as editable controls and tells whether the user changed any. Inspect
 * passes this object to the component's Reflect as the visitor; each field call then draws a
 * control that edits the value in place and reports to Note, which gathers the changes in one
 * flag. Lists push an index label for their elements, which Label uses for fields without a name.
 */
#include "Engine/UI/FieldInspector.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "Data/JsonVisitors.h"
#include "Engine/Core/Curve.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Data/Asset.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

bool IsColourName(std::string_view name) {
  return name.find("Color") != std::string_view::npos || name.find("Colour") != std::string_view::npos;
}

}  // namespace

bool FieldInspector::Inspect(Component& component) {
  // The flag is cleared so that the result covers this component alone, then merged with the
  // earlier value so that changes from previous calls are not lost.
  const bool before = _Changed;
  _Changed = false;
  bool enabled = component.Enabled();
  // Goes through the setter, and only on a change, rather than on every pass.
  if (Note(_Controls.Checkbox("Enabled", enabled))) component.SetEnabled(enabled);
  component.Reflect(*this);
  const bool changed = _Changed;
  _Changed = before || changed;
  return changed;
}

// Hands its argument back so that a caller can record a change and act on it in one condition.
bool FieldInspector::Note(bool changed) {
  _Changed = _Changed || changed;
  return changed;
}

std::string FieldInspector::Label(const char* name) const {
  // The last label belongs to the innermost list being visited.
  if (*name == '\0' && !_ElementLabels.empty()) return _ElementLabels.back();
  return name;
}

std::string FieldInspector::ReferenceText(const HandleBase& value, const RefInfo& info) {
  Object* target = value.GetObject();
  if (!target) return "None";
  if (const auto* object = dynamic_cast<const SceneObject*>(target)) return object->Name;
  if (const auto* asset = dynamic_cast<const Asset*>(target)) return asset->Name;
  if (const auto* component = dynamic_cast<const Component*>(target)) {
    const std::string_view type = component->TypeName();
    return fmt::format("{} ({})", component->GetSceneObject().Name, type.empty() ? Data::DisplayName(info) : type);
  }
  // A target that is neither object, asset nor component is shown by the reference's declared
  // type.
  return Data::DisplayName(info);
}

void FieldInspector::Field(const char* name, bool& value) { Note(_Controls.Checkbox(Label(name).c_str(), value)); }

void FieldInspector::Field(const char* name, std::int32_t& value) {
  Note(_Controls.DragInt(Label(name).c_str(), value));
}

void FieldInspector::Field(const char* name, float& value) {
  Note(_Controls.DragFloats(Label(name).c_str(), &value, 1));
}

void FieldInspector::Field(const char* name, std::string& value) {
  Note(_Controls.InputText(Label(name).c_str(), value));
}

void FieldInspector::Field(const char* name, glm::vec2& value) {
  Note(_Controls.DragFloats(Label(name).c_str(), &value.x, 2));
}

void FieldInspector::Field(const char* name, glm::vec3& value) {
  Note(_Controls.DragFloats(Label(name).c_str(), &value.x, 3));
}

void FieldInspector::Field(const char* name, glm::vec4& value) {
  const std::string label = Label(name);
  // Tests the label shown, so a nameless list element, labelled like "[0]", gets plain number
  // fields whatever its list is called.
  if (IsColourName(label)) {
    Note(_Controls.ColorEdit(label.c_str(), value));
  } else {
    Note(_Controls.DragFloats(label.c_str(), &value.x, 4));
  }
}

void FieldInspector::Field(const char* name, glm::quat& value) {
  glm::vec3 degrees = ToEuler(value);
  // Written back only after an edit, since the trip through Euler angles would otherwise round the
  // stored rotation each time it is shown.
  if (Note(_Controls.DragFloats(Label(name).c_str(), &degrees.x, 3))) value = Euler(degrees);
}

void FieldInspector::Field(const char* name, Curve& value) {
  const std::string label = fmt::format("{} ({} keys)", Label(name), value.Length());
  // A closed group is left without EndGroup, which pairs only with a group that opened.
  if (!_Controls.BeginGroup(label.c_str())) return;
  bool changed = false;
  for (std::size_t i = 0; i < value.Keys.size(); ++i) {
    Keyframe& key = value.Keys[i];
    float fields[4] = {key.Time, key.Value, key.InTangent, key.OutTangent};
    if (_Controls.DragFloats(fmt::format("[{}] time, value, in, out", i).c_str(), fields, 4)) {
      key = {fields[0], fields[1], fields[2], fields[3]};
      changed = true;
    }
  }
  if (Note(changed)) {
    // Sorting waits until all rows are drawn, so no key changes its index during the loop. Being
    // stable, it keeps keys of equal time in their order.
    std::stable_sort(value.Keys.begin(), value.Keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
  }
  _Controls.EndGroup();
}

void FieldInspector::EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) {
  Note(_Controls.Combo(Label(name).c_str(), value, members));
}

void FieldInspector::RefField(const char* name, HandleBase& value, const RefInfo& info) {
  // References are display only, so nothing is passed to Note.
  _Controls.ReadOnly(Label(name).c_str(), ReferenceText(value, info));
}

bool FieldInspector::BeginRecord(const char* name) { return _Controls.BeginGroup(Label(name).c_str()); }

void FieldInspector::EndRecord() { _Controls.EndGroup(); }

void FieldInspector::List(const char* name, ListAccess& list) {
  const std::string label = fmt::format("{} [{}]", Label(name), list.Size());
  if (!_Controls.BeginGroup(label.c_str())) return;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    // Pushed and popped around each element, so that after a nested list the outer index applies
    // again.
    _ElementLabels.push_back(fmt::format("[{}]", i));
    list.VisitElement(i, *this);
    _ElementLabels.pop_back();
  }
  _Controls.EndGroup();
}

}  // namespace Engine
