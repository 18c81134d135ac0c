/*
 * Replays scripted input: a JSON document of timed events is parsed, checked and sorted, then fed
 * into an Input as game time passes. Parse refuses names and values it cannot use, so playback
 * applies them without error handling. Poll moves the _Next cursor through the sorted events;
 * Apply writes to a named input, key or mouse, or stores touch values in _Fingers until the event
 * is done. _Named remembers what the timeline itself last set, so that bound keys can be merged
 * with it at the end of a poll.
 */
#include "Engine/Input/InputTimeline.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Data/Json.h"
#include "Engine/Input/InputBindings.h"

namespace Engine {

namespace {

// Where one timeline name writes to.
struct Channel {
  enum class Kind { Named, Key, MouseX, MouseY, MouseButton, TouchX, TouchY, TouchDown };
  Kind Target = Kind::Named;
  Engine::Key KeyValue = Engine::Key::None;
  Engine::MouseButton Button = Engine::MouseButton::Left;
  int Finger = 0;
};

// Expects the caller to have seen "Touch" and a digit. "Touch1.X" leaves "1.X": the dot is at 1,
// and from_chars reads 1 and must stop exactly at the dot, so "Touch1a.X" is refused.
bool ParseTouch(std::string_view name, Channel& channel, std::string& why) {
  name.remove_prefix(5);  // "Touch"
  const auto dot = name.find('.');
  int finger = -1;
  // Without a dot, find gives npos, so the end is clamped to the name's size; the npos test below
  // then comes before dot is added to a pointer.
  const auto [end, ec] = std::from_chars(name.data(), name.data() + std::min(dot, name.size()), finger);
  if (dot == std::string_view::npos || ec != std::errc() || end != name.data() + dot || finger < 0 ||
      finger >= InputTimeline::MaxFingers) {
    why = fmt::format("touch names are Touch0 .. Touch{} followed by .X, .Y or .Down", InputTimeline::MaxFingers - 1);
    return false;
  }
  const std::string_view field = name.substr(dot + 1);
  channel.Finger = finger;
  if (field == "X") {
    channel.Target = Channel::Kind::TouchX;
  } else if (field == "Y") {
    channel.Target = Channel::Kind::TouchY;
  } else if (field == "Down") {
    channel.Target = Channel::Kind::TouchDown;
  } else {
    why = "a touch has .X, .Y and .Down";
    return false;
  }
  return true;
}

bool ParseMouse(std::string_view field, Channel& channel, std::string& why) {
  static constexpr std::pair<std::string_view, Engine::MouseButton> buttons[] = {
      {"Left", Engine::MouseButton::Left}, {"Right", Engine::MouseButton::Right}, {"Middle", Engine::MouseButton::Middle}};
  if (field == "X" || field == "Y") {
    channel.Target = field == "X" ? Channel::Kind::MouseX : Channel::Kind::MouseY;
    return true;
  }
  for (const auto& [text, button] : buttons) {
    if (field != text) continue;
    channel.Target = Channel::Kind::MouseButton;
    channel.Button = button;
    return true;
  }
  why = "the mouse has .X, .Y, .Left, .Right and .Middle";
  return false;
}

// Names under "Key.", "Mouse." and "TouchN." reach the devices; every other name is a named input.
bool ParseChannel(std::string_view name, Channel& channel, std::string& why) {
  // Starting from the defaults leaves a name without a device prefix as Named, and keeps Finger at
  // 0 for channels that are not touches, which Apply relies on when it indexes _Fingers.
  channel = Channel{};
  if (name.rfind("Key.", 0) == 0) {
    channel.Target = Channel::Kind::Key;
    if (ParseKey(name.substr(4), channel.KeyValue)) return true;
    why = fmt::format("unknown key \"{}\"", name.substr(4));
    return false;
  }
  if (name.rfind("Mouse.", 0) == 0) return ParseMouse(name.substr(6), channel, why);
  // The digit keeps a name such as "Touchpad" a named input. The cast is needed because isdigit is
  // undefined for negative char values.
  if (name.rfind("Touch", 0) == 0 && name.size() > 5 && std::isdigit(static_cast<unsigned char>(name[5]))) {
    return ParseTouch(name, channel, why);
  }
  return true;
}

// Only the inputs the game defined reach anything; with none defined every name is taken.
bool CheckNamedInput(std::string_view name, std::string& why) {
  const std::vector<std::string>& known = InputBindings::InputNames();
  if (known.empty() || std::find(known.begin(), known.end(), name) != known.end()) return true;
  why = fmt::format("unknown input \"{}\" (the inputs are {}; devices are Key.NAME, Mouse.X/Y/Left/Right/Middle, "
                    "Touch0..{}.X/Y/Down)",
                    name, fmt::join(known, ", "), InputTimeline::MaxFingers - 1);
  return false;
}

// A named input is written both ways: 0.25 or -1 sets the axis and also holds the button, and 0
// lets go of it.
void WriteNamed(Input& input, std::string_view name, float value) {
  input.SetAxis(name, value);
  input.SetButton(name, value != 0.0f);
}

}  // namespace

bool InputTimeline::Load(const std::filesystem::path& file, std::string& error) {
  std::string text;
  std::string why;
  if (!ReadDocumentFile(file, text, why)) {
    error = fmt::format("{}: cannot open the input timeline ({})", file.string(), why);
    return false;
  }
  return Parse(text, file.string(), error);
}

bool InputTimeline::Parse(const std::string& text, const std::string& source, std::string& error) {
  // Playback state is reset with the events, so parsing again starts from the first event with no
  // finger or named value left over. After a failure the lists may hold part of the document.
  Header.clear();
  Events.clear();
  _Next = 0;
  _Fingers = {};
  _Named.clear();
  nlohmann::json root;
  if (std::string syntax; !ParseJson(text, root, syntax, source)) {
    error = fmt::format("{}: {}", source, syntax);
    return false;
  }
  if (!root.is_object()) {
    error = fmt::format("{}: not a JSON object", source);
    return false;
  }
  for (const auto& [key, value] : root.items()) {
    if (key != "events" && key != "frames") Header[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  if (!ParseFrames(root, source, error)) return false;
  const auto events = root.find("events");
  if (events == root.end() || !events->is_array()) {
    error = fmt::format("{}: \"events\" must be a list", source);
    return false;
  }
  for (std::size_t i = 0; i < events->size(); ++i) {
    const nlohmann::json& entry = (*events)[i];
    // find gives end() when the entry is not an object, so both lookups may run before the checks.
    // The checks run left to right, so t and set are known to exist before they are dereferenced.
    const auto t = entry.find("t");
    const auto set = entry.find("set");
    if (!entry.is_object() || t == entry.end() || !t->is_number() || set == entry.end() || !set->is_object()) {
      error = fmt::format("{}: events[{}] needs a number \"t\" and an object \"set\"", source, i);
      return false;
    }
    Event event;
    event.Time = t->get<double>();
    if (!std::isfinite(event.Time) || event.Time < 0) {
      error = fmt::format("{}: events[{}]: t must be a time of 0 or more", source, i);
      return false;
    }
    for (const auto& [name, value] : set->items()) {
      if (!value.is_number() && !value.is_boolean()) {
        error = fmt::format("{}: events[{}].set.{}: must be a number", source, i, name);
        return false;
      }
      Channel channel;
      std::string why;
      if (!ParseChannel(name, channel, why) || (channel.Target == Channel::Kind::Named && !CheckNamedInput(name, why))) {
        error = fmt::format("{}: events[{}].set.{}: {}", source, i, name, why);
        return false;
      }
      event.Values.emplace_back(name, value.is_boolean() ? (value.get<bool>() ? 1.0f : 0.0f) : value.get<float>());
    }
    Events.push_back(std::move(event));
  }
  // Poll stops at the first event that is not yet due, so the order must be by time. The sort is
  // stable: events of equal time stay in document order, and the later one's value wins.
  std::stable_sort(Events.begin(), Events.end(), [](const Event& a, const Event& b) { return a.Time < b.Time; });
  return true;
}

bool InputTimeline::ParseFrames(const nlohmann::json& root, const std::string& source, std::string& error) {
  FrameTimes.clear();
  const auto frames = root.find("frames");
  Recorded = frames != root.end();
  if (!Recorded) return true;
  if (!frames->is_array()) {
    error = fmt::format("{}: \"frames\" must be a list of frame times", source);
    return false;
  }
  FrameTimes.reserve(frames->size());
  for (std::size_t i = 0; i < frames->size(); ++i) {
    const nlohmann::json& dt = (*frames)[i];
    // is_number must come first, since get<double> throws on a string.
    if (!dt.is_number() || !std::isfinite(dt.get<double>()) || dt.get<double>() < 0) {
      error = fmt::format("{}: frames[{}] must be a time of 0 or more", source, i);
      return false;
    }
    FrameTimes.push_back(dt.get<float>());
  }
  return true;
}

void InputTimeline::Poll(Input& input, const Time& time) {
  // A little slack: a recorded time lands in the frame that recorded it despite float clocks.
  while (_Next < Events.size() && Events[_Next].Time <= time.GameTime + 1e-4) {
    for (const auto& [name, value] : Events[_Next].Values) Apply(input, name, value);
    // nlohmann::json keeps object keys sorted, so a finger's Down has been applied before its X
    // and Y.
    ApplyFingers(input);
    ++_Next;
  }
  // After the events, so that keys they pressed in this poll already count. It also runs when no
  // event was due.
  if (_Bindings) ApplyBoundKeys(input);
}

void InputTimeline::ApplyBoundKeys(Input& input) const {
  for (const auto& [name, keys] : _Bindings->KeyValues(input)) {
    // Compared with the timeline's own value and not with what the Input holds, which may be an
    // earlier write of the keys and would stick after their release. The larger magnitude wins and
    // a tie goes to the timeline: keys -1 against 0.5 gives -1, keys 0 against 0.5 gives 0.5.
    const auto own = _Named.find(name);
    const float mine = own == _Named.end() ? 0.0f : own->second;
    WriteNamed(input, name, std::abs(keys) > std::abs(mine) ? keys : mine);
  }
}

void InputTimeline::Apply(Input& input, const std::string& name, float value) {
  Channel channel;
  std::string why;
  ParseChannel(name, channel, why);  // checked by Parse
  Finger& finger = _Fingers[static_cast<std::size_t>(channel.Finger)];
  switch (channel.Target) {
    case Channel::Kind::Named:
      _Named[name] = value;
      WriteNamed(input, name, value);
      break;
    case Channel::Kind::Key: input.SetKey(channel.KeyValue, value != 0.0f); break;
    // X and Y arrive as separate values, so each write keeps the other coordinate as the Input has
    // it.
    case Channel::Kind::MouseX: input.SetMousePosition({value, input.MousePosition().y}); break;
    case Channel::Kind::MouseY: input.SetMousePosition({input.MousePosition().x, value}); break;
    case Channel::Kind::MouseButton: input.SetMouseButton(channel.Button, value != 0.0f); break;
    case Channel::Kind::TouchX: finger.X = value; finger.Changed = true; break;
    case Channel::Kind::TouchY: finger.Y = value; finger.Changed = true; break;
    case Channel::Kind::TouchDown: finger.Down = value != 0.0f; finger.Changed = true; break;
  }
}

// After a whole event, so a finger that goes down and moves in one event begins where it was put.
void InputTimeline::ApplyFingers(Input& input) {
  // X, Y and Down persist between events, so an event that sets just X moves the finger along its
  // old Y.
  for (int id = 0; id < MaxFingers; ++id) {
    Finger& finger = _Fingers[static_cast<std::size_t>(id)];
    if (!finger.Changed) continue;
    finger.Changed = false;
    if (finger.Down) {
      input.SetTouch(id, {finger.X, finger.Y});
    } else {
      input.ReleaseTouch(id);
    }
  }
}

}  // namespace Engine
