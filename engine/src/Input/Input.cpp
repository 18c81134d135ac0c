/*
 * Keeps the input state of the current frame and answers queries about it by name, key, mouse
 * button or controller. BeginFrame first copies each Down into WasDown, then polls the sources,
 * which report through the setters. A press or release is the difference between those two flags,
 * so BeginFrame must run once per frame. Touches are built after polling, from what the sources
 * delivered.
 */
#include "Engine/Input/Input.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"

namespace Engine {

namespace {

// Null for an index outside the array, so an enum value out of range reads as released and setting
// it does nothing.
template <class E, std::size_t N>
const auto* Slot(const std::array<E, N>& slots, std::size_t index) {
  return index < N ? &slots[index] : nullptr;
}

template <class E, std::size_t N>
auto* Slot(std::array<E, N>& slots, std::size_t index) {
  return index < N ? &slots[index] : nullptr;
}

}  // namespace

// A name that was never set reads as 0, just as an unknown button reads as released.
float Input::GetAxis(std::string_view name) const {
  const auto it = _Axes.find(name);
  return it == _Axes.end() ? 0.0f : it->second;
}

bool Input::GetButton(std::string_view name) const {
  const auto it = _Buttons.find(name);
  return it != _Buttons.end() && it->second.Down;
}

// True for one frame only. A button set in frame 1 has Down without WasDown; in frame 2 BeginFrame
// has copied Down, so the answer is false while it is held.
bool Input::GetButtonDown(std::string_view name) const {
  const auto it = _Buttons.find(name);
  return it != _Buttons.end() && it->second.Down && !it->second.WasDown;
}

bool Input::GetButtonUp(std::string_view name) const {
  const auto it = _Buttons.find(name);
  return it != _Buttons.end() && !it->second.Down && it->second.WasDown;
}

void Input::SetAxis(std::string_view name, float value) {
  if (!std::isfinite(value)) {
    Log::Error("Input: axis \"{}\" got a non-finite value; using 0", name);
    value = 0;
  }
  auto it = _Axes.find(name);
  if (it == _Axes.end()) it = _Axes.emplace(std::string(name), 0.0f).first;
  it->second = value;
}

// Leaves WasDown alone, so a press and release that both arrive between two BeginFrame calls leave
// no trace.
void Input::SetButton(std::string_view name, bool down) {
  auto it = _Buttons.find(name);
  if (it == _Buttons.end()) it = _Buttons.emplace(std::string(name), Button{}).first;
  it->second.Down = down;
}

// Key::None occupies slot 0 and is never set, so it always reads released.
bool Input::GetKey(Key key) const {
  const Button* b = Slot(_Keys, static_cast<std::size_t>(key));
  return b && b->Down;
}

bool Input::GetKeyDown(Key key) const {
  const Button* b = Slot(_Keys, static_cast<std::size_t>(key));
  return b && b->Down && !b->WasDown;
}

bool Input::GetKeyUp(Key key) const {
  const Button* b = Slot(_Keys, static_cast<std::size_t>(key));
  return b && !b->Down && b->WasDown;
}

void Input::SetKey(Key key, bool down) {
  if (key == Key::None) return;
  if (Button* b = Slot(_Keys, static_cast<std::size_t>(key))) b->Down = down;
}

bool Input::GetMouseButton(MouseButton button) const {
  const Button* b = Slot(_Mouse, static_cast<std::size_t>(button));
  return b && b->Down;
}

bool Input::GetMouseButtonDown(MouseButton button) const {
  const Button* b = Slot(_Mouse, static_cast<std::size_t>(button));
  return b && b->Down && !b->WasDown;
}

bool Input::GetMouseButtonUp(MouseButton button) const {
  const Button* b = Slot(_Mouse, static_cast<std::size_t>(button));
  return b && !b->Down && b->WasDown;
}

void Input::SetMouseButton(MouseButton button, bool down) {
  if (Button* b = Slot(_Mouse, static_cast<std::size_t>(button))) b->Down = down;
}

void Input::SetMousePosition(glm::vec2 pixels) {
  if (!IsFinite(pixels)) {
    Log::Error("Input: mouse position got a non-finite value; keeping the last one");
    return;
  }
  _MousePosition = pixels;
}

// Adds up, since several wheel events can arrive in one frame; BeginFrame sets the sum back to
// zero.
void Input::AddMouseScroll(glm::vec2 notches) {
  if (!IsFinite(notches)) {
    Log::Error("Input: mouse wheel got a non-finite value; ignored");
    return;
  }
  _Scroll += notches;
}

// Replaces the whole list, so a pad that is not in it is gone.
void Input::SetControllers(std::vector<ControllerState> controllers) {
  for (ControllerState& pad : controllers) {
    for (std::size_t i = 0; i < ControllerAxisCount; ++i) {
      float& v = pad.Axes[i];
      // Tested before the clamp, which would let a NaN through.
      if (!std::isfinite(v)) {
        Log::Error("Input: controller \"{}\" axis {} got a non-finite value; using 0", pad.Name,
                   ControllerAxisName(static_cast<ControllerAxis>(i)));
        v = 0;
      }
      const bool trigger = i == static_cast<std::size_t>(ControllerAxis::LeftTrigger) ||
                           i == static_cast<std::size_t>(ControllerAxis::RightTrigger);
      // Triggers run from 0 to 1 and other axes from -1 to 1: -0.2 becomes 0 on a trigger and
      // stays on a stick.
      v = std::clamp(v, trigger ? 0.0f : -1.0f, 1.0f);
    }
  }
  _Controllers = std::move(controllers);
}

// Keeps a bare pointer, so the source must be removed before it is destroyed. Sources are polled
// in the order they were added, and adding one during BeginFrame would break its loops.
void Input::AddSource(InputSource& source) { _Sources.push_back(&source); }

void Input::RemoveSource(InputSource& source) {
  _Sources.erase(std::remove(_Sources.begin(), _Sources.end(), &source), _Sources.end());
}

// An axis hides a button of the same name. Sorting gives a stable order by name.
std::vector<std::pair<std::string, float>> Input::NamedValues() const {
  std::vector<std::pair<std::string, float>> values(_Axes.begin(), _Axes.end());
  for (const auto& [name, button] : _Buttons) {
    if (!_Axes.contains(name)) values.emplace_back(name, button.Down ? 1.0f : 0.0f);
  }
  std::sort(values.begin(), values.end());
  return values;
}

void Input::BeginFrame(const Time& time) {
  for (auto& [name, button] : _Buttons) button.WasDown = button.Down;
  for (Button& key : _Keys) key.WasDown = key.Down;
  for (Button& button : _Mouse) button.WasDown = button.Down;
  _Scroll = glm::vec2(0);
  // Must come before polling, because SetControllers replaces the list.
  if (_Listening) _PreviousControllers = _Controllers;
  StartTouchFrame();
  for (InputSource* source : _Sources) source->Poll(*this, time);
  ApplyMouseAsTouch();
  BuildTouches();
  if (_Listening) CatchListened();
  // A second pass, so each source sees what all of them delivered.
  for (InputSource* source : _Sources) source->AfterPoll(*this, time);
}

}  // namespace Engine
