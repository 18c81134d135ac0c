#include "Engine/Input/Input.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"

namespace Engine {

float Input::GetAxis(std::string_view name) const {
  const auto it = _Axes.find(name);
  return it == _Axes.end() ? 0.0f : it->second;
}

bool Input::GetButton(std::string_view name) const {
  const auto it = _Buttons.find(name);
  return it != _Buttons.end() && it->second.Down;
}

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

void Input::SetButton(std::string_view name, bool down) {
  auto it = _Buttons.find(name);
  if (it == _Buttons.end()) it = _Buttons.emplace(std::string(name), Button{}).first;
  it->second.Down = down;
}

void Input::AddSource(InputSource& source) { _Sources.push_back(&source); }

void Input::RemoveSource(InputSource& source) {
  _Sources.erase(std::remove(_Sources.begin(), _Sources.end(), &source), _Sources.end());
}

void Input::BeginFrame(const Time& time) {
  for (auto& [name, button] : _Buttons) button.WasDown = button.Down;
  for (InputSource* source : _Sources) source->Poll(*this, time);
}

}  // namespace Engine
