// Turning raw keys and controller state into the named inputs.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Engine/Input/Input.h"
#include "Engine/Input/InputBindings.h"

namespace Engine {

namespace {

constexpr float ButtonThreshold = 0.5f;  // an analog control holds a button past half travel

bool ContainsNoCase(std::string_view text, std::string_view part) {
  // The cast matters because std::tolower is undefined for negative char values, which occur in
  // non-ASCII names.
  const auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

bool IsTrigger(std::uint8_t axis) {
  return axis == static_cast<std::uint8_t>(ControllerAxis::LeftTrigger) ||
         axis == static_cast<std::uint8_t>(ControllerAxis::RightTrigger);
}

// Gives the control's value in [-1, 1]. Travel past the dead zone is stretched to the full range:
// with a dead zone of 0.2 and sensitivity 1, a raw 0.6 gives 0.4 / 0.8, about 0.5, and -0.6 about
// -0.5.
float ControlValue(const ControllerState& pad, const ControlRef& control, const ControllerTuning& tuning) {
  float value = 0;
  if (control.IsAxis) {
    const float raw = pad.Axes[control.Index];
    const float travel = std::abs(raw);
    // Travel at or below the dead zone stays 0, so the output rises from 0 without a jump.
    if (travel > tuning.DeadZone) {
      const float shaped = (travel - tuning.DeadZone) / (1 - tuning.DeadZone) * tuning.Sensitivity;
      value = std::copysign(std::min(shaped, 1.0f), raw);
    }
    if (IsTrigger(control.Index)) value = std::max(value, 0.0f);
  } else {
    value = pad.Buttons[control.Index] ? 1.0f : 0.0f;
  }
  // Applied last, so a negated trigger runs from 0 down to -1.
  return control.Negated ? -value : value;
}

bool AnyKeyHeld(const Input& input, const std::vector<Key>& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](Key k) { return input.GetKey(k); });
}

}  // namespace

const ControllerTuning& InputBindings::TuningFor(const ControllerState& controller) const {
  static const ControllerTuning builtIn;
  for (const ControllerTuning& t : Controllers) {
    // The first match wins and an empty Match fits any controller, so a catch-all entry belongs
    // after the specific ones.
    if (t.Match.empty() || t.Match == controller.Guid || ContainsNoCase(controller.Name, t.Match)) return t;
  }
  return builtIn;
}

float InputBindings::KeyboardAxis(const Input& input, const Resolved& binding) const {
  // Holding keys of both directions cancels to 0.
  const float value =
      (AnyKeyHeld(input, binding.Keys) ? 1.0f : 0.0f) - (AnyKeyHeld(input, binding.NegativeKeys) ? 1.0f : 0.0f);
  // Sensitivity 0.5 makes a held key give 0.5; values above 1 change nothing here, as the result
  // is clamped.
  return std::clamp(value * Keyboard.Sensitivity, -1.0f, 1.0f);
}

std::vector<std::pair<std::string_view, float>> InputBindings::KeyValues(const Input& input) const {
  std::vector<std::pair<std::string_view, float>> values;
  values.reserve(_Resolved.size());
  for (const Resolved& binding : _Resolved) {
    const float value = binding.IsAxis ? KeyboardAxis(input, binding) : (AnyKeyHeld(input, binding.Keys) ? 1.0f : 0.0f);
    // The views don't own the names, so use them before the bindings are resolved again.
    values.emplace_back(binding.Name, value);
  }
  return values;
}

void InputBindings::Apply(Input& input) const {
  const std::vector<ControllerState>& pads = input.Controllers();
  std::vector<const ControllerTuning*> tunings;
  tunings.reserve(pads.size());
  // Matched once per pad, so tunings[p] belongs to pads[p] in the loops below.
  for (const ControllerState& pad : pads) tunings.push_back(&TuningFor(pad));

  for (const Resolved& binding : _Resolved) {
    if (binding.IsAxis) {
      float best = KeyboardAxis(input, binding);
      for (std::size_t p = 0; p < pads.size(); ++p) {
        float sum = 0;
        // Controls on one pad add up, so opposite ones cancel.
        for (const ControlRef& c : binding.Controls) sum += ControlValue(pads[p], c, *tunings[p]);
        sum = std::clamp(sum, -1.0f, 1.0f);
        // Devices compete instead of adding: the largest magnitude wins, and on a tie the earlier
        // one, starting with the keyboard.
        if (std::abs(sum) > std::abs(best)) best = sum;
      }
      input.SetAxis(binding.Name, best);
      continue;
    }
    bool held = AnyKeyHeld(input, binding.Keys);
    for (std::size_t p = 0; p < pads.size() && !held; ++p) {
      // The threshold applies after shaping: with a dead zone of 0.2 and sensitivity 1, raw 0.5
      // gives 0.375 and doesn't hold the button.
      for (const ControlRef& c : binding.Controls) held = held || ControlValue(pads[p], c, *tunings[p]) >= ButtonThreshold;
    }
    input.SetButton(binding.Name, held);
  }
}

}  // namespace Engine
