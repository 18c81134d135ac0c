/*
 * Records input as a list of frame lengths plus timed events that hold only the values that
 * changed. AfterPoll expects one call per frame, after the input is complete; it passes each value
 * through Note, which compares it with _Last and collects the differences. ToJson writes the
 * header, frames and events as text.
 */
#include "Engine/Input/InputRecorder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Input/Keys.h"

namespace Engine {

void InputRecorder::Note(std::vector<std::pair<std::string, float>>& changes, const std::string& name, float value) {
  const auto it = _Last.find(name);
  // An exact comparison, so even the smallest change is recorded.
  if (it != _Last.end() && it->second == value) return;
  if (it == _Last.end() && value == 0.0f) {  // everything starts at 0: nothing to replay yet
    _Last.emplace(name, value);
    return;
  }
  _Last[name] = value;
  changes.emplace_back(name, value);
}

void InputRecorder::AfterPoll(const Input& input, const Time& time) {
  // Stored even when nothing changed, so the frame count stays complete.
  _Frames.push_back(time.UnscaledDeltaTime);
  std::vector<std::pair<std::string, float>> changes;
  for (const auto& [name, value] : input.NamedValues()) Note(changes, name, value);
  // Starts at 1 to leave out Key::None in slot 0.
  for (std::size_t k = 1; k < KeyCount; ++k) {
    const auto key = static_cast<Key>(k);
    Note(changes, fmt::format("Key.{}", KeyName(key)), input.GetKey(key) ? 1.0f : 0.0f);
  }
  const glm::vec2 mouse = input.MousePosition();
  Note(changes, "Mouse.X", mouse.x);
  Note(changes, "Mouse.Y", mouse.y);
  Note(changes, "Mouse.Left", input.GetMouseButton(MouseButton::Left) ? 1.0f : 0.0f);
  Note(changes, "Mouse.Right", input.GetMouseButton(MouseButton::Right) ? 1.0f : 0.0f);
  Note(changes, "Mouse.Middle", input.GetMouseButton(MouseButton::Middle) ? 1.0f : 0.0f);
  if (!input.MouseAsTouch()) {  // a mouse-made finger replays from the mouse itself
    // Starts all false, so a finger that has vanished from Touches without an Ended phase is still
    // recorded as lifted.
    std::array<bool, InputTimeline::MaxFingers> down{};
    for (const Touch& touch : input.Touches()) {
      if (touch.FingerId < 0 || touch.FingerId >= InputTimeline::MaxFingers) continue;
      const bool touching = touch.Phase != TouchPhase::Ended && touch.Phase != TouchPhase::Canceled;
      down[static_cast<std::size_t>(touch.FingerId)] = touching;
      Note(changes, fmt::format("Touch{}.X", touch.FingerId), touch.Position.x);
      Note(changes, fmt::format("Touch{}.Y", touch.FingerId), touch.Position.y);
    }
    for (int finger = 0; finger < InputTimeline::MaxFingers; ++finger) {
      // Covers fingers absent this frame too; their X and Y just keep the last recorded values.
      Note(changes, fmt::format("Touch{}.Down", finger), down[static_cast<std::size_t>(finger)] ? 1.0f : 0.0f);
    }
  }
  // Event times use GameTime, while the frame list holds unscaled lengths.
  if (!changes.empty()) _Events.push_back({time.GameTime, std::move(changes)});
}

std::string InputRecorder::ToJson(const std::map<std::string, std::string>& header) const {
  nlohmann::ordered_json root;
  // Written first, and ordered_json keeps insertion order, so the header leads the output. A
  // header key named "frames" or "events" would be overwritten below.
  for (const auto& [key, value] : header) root[key] = value;
  root["frames"] = _Frames;
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (const InputTimeline::Event& event : _Events) {
    nlohmann::ordered_json set = nlohmann::ordered_json::object();
    for (const auto& [name, value] : event.Values) set[name] = value;
    events.push_back({{"t", event.Time}, {"set", set}});
  }
  root["events"] = std::move(events);
  return root.dump(1) + "\n";
}

}  // namespace Engine
