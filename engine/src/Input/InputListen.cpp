// Catching the next key or controller control the player presses, for rebinding.

#include <cmath>
#include <utility>

#include "Engine/Input/Input.h"

namespace Engine {

namespace {

constexpr float AxisCatchTravel = 0.5f;  // a stick or trigger counts as pressed past half travel

const ControllerState* Previous(const std::vector<ControllerState>& previous, std::int32_t id) {
  for (const ControllerState& pad : previous) {
    if (pad.Id == id) return &pad;
  }
  return nullptr;
}

}  // namespace

void Input::Listen(ListenFor what) {
  _ListenFor = what;
  _Listening = true;
  _Captured = {};
}

CapturedInput Input::TakeCaptured() {
  if (_Listening) return {};
  return std::exchange(_Captured, CapturedInput{});
}

void Input::CatchListened() {
  if (GetKeyDown(Key::Escape)) {
    _Captured.What = CapturedInput::Kind::Canceled;
    _Listening = false;
    return;
  }
  if (_ListenFor != ListenFor::Controls) {
    for (std::size_t k = 1; k < KeyCount; ++k) {
      const auto key = static_cast<Key>(k);
      if (key == Key::Escape || !GetKeyDown(key)) continue;
      _Captured = {CapturedInput::Kind::Key, key, {}};
      _Listening = false;
      return;
    }
  }
  if (_ListenFor == ListenFor::Keys) return;
  for (const ControllerState& pad : _Controllers) {
    if (CatchControl(pad)) {
      _Listening = false;
      return;
    }
  }
}

bool Input::CatchControl(const ControllerState& pad) {
  // A pad that connected this frame has no past: what it holds now was not pressed for us.
  const ControllerState* before = Previous(_PreviousControllers, pad.Id);
  if (!before) return false;
  for (std::size_t b = 0; b < ControllerButtonCount; ++b) {
    if (!pad.Buttons[b] || before->Buttons[b]) continue;
    _Captured = {CapturedInput::Kind::Control, Key::None, {false, static_cast<std::uint8_t>(b), false}};
    return true;
  }
  for (std::size_t a = 0; a < ControllerAxisCount; ++a) {
    const float now = pad.Axes[a];
    if (std::abs(now) < AxisCatchTravel || std::abs(before->Axes[a]) >= AxisCatchTravel) continue;
    _Captured = {CapturedInput::Kind::Control, Key::None, {true, static_cast<std::uint8_t>(a), now < 0}};
    return true;
  }
  return false;
}

}  // namespace Engine
