#include "EngineBackends/WindowSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"

namespace EngineBackends {

namespace fs = std::filesystem;

namespace {

// Reads one field into `value`; a field of the wrong type keeps the default and is noted.
template <class T>
void ReadField(const nlohmann::json& document, const char* name, T& value, std::string& problems) {
  const auto it = document.find(name);
  if (it == document.end()) return;
  bool fits = false;
  if constexpr (std::is_same_v<T, bool>) {
    fits = it->is_boolean();
    if (fits) value = it->get<bool>();
  } else {
    // Read wide first: a huge number must not wrap round into a plausible size.
    const double number = it->is_number() ? it->get<double>() : NAN;
    fits = std::isfinite(number) && number >= -1e9 && number <= 1e9;
    if (fits) value = static_cast<T>(number);
  }
  if (!fits) problems += fmt::format("{}{} is not a usable {}", problems.empty() ? "" : "; ", name,
                                     std::is_same_v<T, bool> ? "true/false" : "number");
}

void ClampSize(int& value, int fallback, const char* name, std::string& problems) {
  if (value >= WindowSettings::MinSize && value <= WindowSettings::MaxSize) return;
  problems += fmt::format("{}{} {} is outside {}..{}", problems.empty() ? "" : "; ", name, value, WindowSettings::MinSize,
                          WindowSettings::MaxSize);
  value = value < WindowSettings::MinSize ? std::max(fallback, WindowSettings::MinSize) : WindowSettings::MaxSize;
}

}  // namespace

fs::path WindowSettings::FileBeside(const fs::path& preferencesFile) {
  return preferencesFile.parent_path() / "window.json";
}

WindowSettings WindowSettings::Load(const fs::path& file) {
  WindowSettings settings;
  std::error_code ec;
  if (!fs::exists(file, ec)) return settings;
  std::ifstream in(file);
  if (!in.is_open()) {
    Engine::Log::Error("{}: cannot be read; using the default window settings", file.string());
    return settings;
  }
  const nlohmann::json document = nlohmann::json::parse(in, nullptr, false, true);
  if (document.is_discarded() || !document.is_object()) {
    Engine::Log::Error("{}: not a JSON object; using the default window settings", file.string());
    return settings;
  }
  std::string problems;
  const WindowSettings defaults;
  ReadField(document, "Width", settings.Width, problems);
  ReadField(document, "Height", settings.Height, problems);
  ReadField(document, "Fullscreen", settings.Fullscreen, problems);
  ReadField(document, "MasterVolume", settings.MasterVolume, problems);
  ClampSize(settings.Width, defaults.Width, "Width", problems);
  ClampSize(settings.Height, defaults.Height, "Height", problems);
  if (!std::isfinite(settings.MasterVolume) || settings.MasterVolume < 0 || settings.MasterVolume > 1) {
    problems += fmt::format("{}MasterVolume {} is outside 0..1", problems.empty() ? "" : "; ", settings.MasterVolume);
    settings.MasterVolume = std::isfinite(settings.MasterVolume) ? std::clamp(settings.MasterVolume, 0.0f, 1.0f) : 1.0f;
  }
  if (!problems.empty()) Engine::Log::Error("{}: {}", file.string(), problems);
  return settings;
}

bool WindowSettings::Save(const fs::path& file) const {
  const nlohmann::json document = {
      {"Width", Width}, {"Height", Height}, {"Fullscreen", Fullscreen}, {"MasterVolume", MasterVolume}};
  std::string why;
  if (!Engine::WriteFileAtomically(file, document.dump(2) + "\n", why)) {
    Engine::Log::Error("window settings: {}", why);
    return false;
  }
  return true;
}

}  // namespace EngineBackends
