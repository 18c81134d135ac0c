#pragma once
// The developer inspector's field walk: the same reflection that loads and clones components
// shows and edits them live. The controls are abstract so the walk runs without a window.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "Engine/Reflect/FieldVisitor.h"

namespace Engine {

class Component;

/// The controls an inspector front end draws. Each editing control shows `value` and returns
/// true when the user changed it (the new value is then in `value`).
class InspectorControls {
 public:
  virtual ~InspectorControls() = default;
  virtual bool Checkbox(const char* label, bool& value) = 0;
  virtual bool DragInt(const char* label, std::int32_t& value) = 0;
  /// `count` (1..4) floats side by side: vectors, Euler angles.
  virtual bool DragFloats(const char* label, float* values, int count) = 0;
  virtual bool ColorEdit(const char* label, glm::vec4& rgba) = 0;
  virtual bool InputText(const char* label, std::string& value) = 0;
  /// Picks one of `members`; a value matching none is shown as its number.
  virtual bool Combo(const char* label, std::int32_t& value, std::span<const EnumMember> members) = 0;
  /// A value that cannot be edited here (references).
  virtual void ReadOnly(const char* label, const std::string& text) = 0;
  /// An expandable group (records, lists, curves). True when it is open; only then is it
  /// followed by its contents and EndGroup.
  virtual bool BeginGroup(const char* label) = 0;
  virtual void EndGroup() = 0;
};

/// Shows each reflected field with the fitting control and writes edits straight into the
/// field: bools as checkboxes, integers and floats as drags, vectors as 2 to 4 drags, RGBA
/// fields whose name contains "Color" or "Colour" as colour pickers, rotations as Euler degrees,
/// strings as text, enumerations by member name, references as the read-only name of their
/// target ("None" when absent), records, lists ("Name [n]", elements "[i]") and curves (their
/// keys) as groups. Curve keys stay sorted by time after an edit.
class FieldInspector final : public FieldVisitor {
 public:
  explicit FieldInspector(InspectorControls& controls) : _Controls(controls) {}

  /// Shows the component's enabled switch, then every reflected field. True when anything was
  /// changed by this call.
  bool Inspect(Component& component);
  /// True once any control reported a change.
  bool Changed() const { return _Changed; }

  void Field(const char* name, bool& value) override;
  void Field(const char* name, std::int32_t& value) override;
  void Field(const char* name, float& value) override;
  void Field(const char* name, std::string& value) override;
  void Field(const char* name, glm::vec2& value) override;
  void Field(const char* name, glm::vec3& value) override;
  void Field(const char* name, glm::vec4& value) override;
  void Field(const char* name, glm::quat& value) override;
  void Field(const char* name, Curve& value) override;
  void EnumField(const char* name, std::int32_t& value, std::span<const EnumMember> members) override;
  void RefField(const char* name, HandleBase& value, const RefInfo& info) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override;
  void List(const char* name, ListAccess& list) override;

  /// The text shown for a reference: "None", an object's name, "Object (Type)" for a
  /// component, an asset's name.
  static std::string ReferenceText(const HandleBase& value, const RefInfo& info);

 private:
  /// `name`, or the label of the list element being visited when `name` is "".
  std::string Label(const char* name) const;
  bool Note(bool changed);

  InspectorControls& _Controls;
  std::vector<std::string> _ElementLabels;
  bool _Changed = false;
};

}  // namespace Engine
