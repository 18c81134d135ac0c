#include "Engine/Input/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Engine {

bool InputTimeline::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot open the input timeline", file.string());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), error);
}

bool InputTimeline::Parse(const std::string& text, const std::string& source, std::string& error) {
  Header.clear();
  Events.clear();
  _Next = 0;
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false, true);
  if (root.is_discarded() || !root.is_object()) {
    error = fmt::format("{}: not a JSON object", source);
    return false;
  }
  for (const auto& [key, value] : root.items()) {
    if (key != "events") Header[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  const auto events = root.find("events");
  if (events == root.end() || !events->is_array()) {
    error = fmt::format("{}: \"events\" must be a list", source);
    return false;
  }
  for (std::size_t i = 0; i < events->size(); ++i) {
    const nlohmann::json& entry = (*events)[i];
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
      event.Values.emplace_back(name, value.is_boolean() ? (value.get<bool>() ? 1.0f : 0.0f) : value.get<float>());
    }
    Events.push_back(std::move(event));
  }
  std::stable_sort(Events.begin(), Events.end(), [](const Event& a, const Event& b) { return a.Time < b.Time; });
  return true;
}

void InputTimeline::Poll(Input& input, const Time& time) {
  // A little slack: a recorded time lands in the frame that recorded it despite float clocks.
  while (_Next < Events.size() && Events[_Next].Time <= time.GameTime + 1e-4) {
    for (const auto& [name, value] : Events[_Next].Values) {
      input.SetAxis(name, value);
      input.SetButton(name, value != 0.0f);
    }
    ++_Next;
  }
}

}  // namespace Engine
