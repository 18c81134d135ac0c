#pragma once
// A UI widget that picks a number in a range by dragging along it.

#include "Engine/UI/Selectable.h"
#include "Engine/Core/Event.h"

namespace Engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumTraits<SliderDirection> {
  static constexpr EnumMember Members[] = {
      {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
};

/// The pressing pointer sets the value from its place along the slider's own rectangle, on the
/// press and every frame while held. Draws as the Image on its object (the track), a fill up
/// to the value in FillColor and a handle tinted by its state.
class Slider final : public Selectable {
 public:
  float Min = 0;                                             ///< value at the start of Direction; finite, <= Max
  float Max = 1;                                             ///< value at the end of Direction; finite, >= Min
  bool WholeNumbers = false;                                 ///< values are rounded to the nearest integer
  SliderDirection Direction = SliderDirection::LeftToRight;  ///< where Min and Max lie
  glm::vec4 FillColor{0.35f, 0.6f, 1, 1};                    ///< RGBA of the part up to the value, each 0..1

  /// Run with the new value whenever it changes (not when set without notifying).
  Event<float> OnValueChanged;

  void Reflect(FieldVisitor& visitor) override;
  /// Swaps Min and Max when reversed and replaces non-finite fields, with one error line; then
  /// brings the value into range without notifying.
  void OnEnable() override;

  float Value() const { return _Value; }
  /// Clamps into [Min, Max], rounds for WholeNumbers, and notifies when the value changed.
  /// A non-finite value is refused with one error line.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  /// Value as a fraction of the range, 0..1 (0 when the range is empty).
  float NormalizedValue() const;
  void SetNormalizedValue(float fraction);

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerDrag(const PointerEvent& event) override;

 private:
  /// Returns the value `value` would become; false for non-finite input.
  bool Conform(float value, float& out) const;
  void SetFromPointer(glm::vec2 screenPoint);
  void Set(float value, bool notify);

  float _Value = 0;  ///< authored as "Value"
};

}  // namespace Engine
