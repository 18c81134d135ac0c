/*
 * Reads window size, fullscreen and master volume from a JSON file and writes them back. Load
 * repairs values one by one, so a bad field does not cost the good ones, and records in
 * SetAsideOnSave that the file had trouble. The next Save then moves that file away before writing
 * a new one. Unknown fields travel through OtherKeys as JSON text, so they survive a load and
 * save.
 */
#include "EngineBackends/WindowSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"
#include "Engine/Data/Json.h"

namespace EngineBackends {

namespace fs = std::filesystem;

namespace {

// Reads one field into `value`; a field of the wrong type keeps the default and is noted.
template <class T>
void ReadField(const nlohmann::json& document, const char* name, T& value, std::string& problems) {
  const auto it = document.find(name);
  if (it == document.end()) return;
  bool fits = false;
  // Booleans are strict: a 1 in the file does not count as true.
  if constexpr (std::is_same_v<T, bool>) {
    fits = it->is_boolean();
    if (fits) value = it->get<bool>();
  } else {
    // Read wide first: a huge number must not wrap round into a plausible size.
    const double number = it->is_number() ? it->get<double>() : NAN;
    // The range check must precede the cast, as converting a double beyond an int's range is
    // undefined. For an int, 5e9 is refused and 1280.7 becomes 1280. NAN, standing for a
    // non-number, fails here too.
    fits = std::isfinite(number) && number >= -1e9 && number <= 1e9;
    if (fits) value = static_cast<T>(number);
  }
  if (!fits) problems += fmt::format("{}{} is not a usable {}", problems.empty() ? "" : "; ", name,
                                     std::is_same_v<T, bool> ? "true/false" : "number");
}

void ClampSize(int& value, int fallback, const char* name, std::string& problems) {
  if (value >= WindowSettings::MinSize && value <= WindowSettings::MaxSize) return;
  // Built before the value is replaced, so the log shows what was found.
  problems += fmt::format("{}{} {} is outside {}..{}", problems.empty() ? "" : "; ", name, value, WindowSettings::MinSize,
                          WindowSettings::MaxSize);
  // Too small goes back to the fallback, raised to MinSize if needed; too large stops at MaxSize.
  value = value < WindowSettings::MinSize ? std::max(fallback, WindowSettings::MinSize) : WindowSettings::MaxSize;
}

// The known fields into `settings`, the others kept as they are; false when any value was unusable.
bool ReadFields(const nlohmann::json& document, WindowSettings& settings, const fs::path& file) {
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
    // 1.5 becomes 1 and -0.2 becomes 0. The finite check matters because clamp would let a NaN
    // through.
    settings.MasterVolume = std::isfinite(settings.MasterVolume) ? std::clamp(settings.MasterVolume, 0.0f, 1.0f) : 1.0f;
  }
  for (const auto& [key, value] : document.items()) {
    if (key != "Width" && key != "Height" && key != "Fullscreen" && key != "MasterVolume") settings.OtherKeys[key] = value.dump();
  }
  if (problems.empty()) return true;
  Engine::Log::Error("{}: {}", file.string(), problems);
  return false;
}

}  // namespace

// "config/prefs.json" gives "config/window.json"; a bare file name gives a path relative to the
// working directory.
fs::path WindowSettings::FileBeside(const fs::path& preferencesFile) {
  return preferencesFile.parent_path() / "window.json";
}

WindowSettings WindowSettings::Load(const fs::path& file) {
  WindowSettings settings;
  std::error_code ec;
  // A missing file is normal and gives silent defaults; a failed check counts as missing.
  if (!fs::exists(file, ec)) return settings;
  nlohmann::json document;
  std::string why;
  if (Engine::ReadJsonFile(file, document, why, file.string())) {
    settings.SetAsideOnSave = !ReadFields(document, settings, file);
  } else {
    Engine::Log::Error("{}: {}; using the default window settings", file.string(), why);
    settings.SetAsideOnSave = true;
  }
  return settings;
}

bool WindowSettings::Save(const fs::path& file) {
  std::string why;
  // If the move fails, nothing is written and the flag stays set, so a later Save tries again.
  if (SetAsideOnSave) {
    fs::path aside;
    if (!Engine::SetFileAside(file, aside, why)) {
      Engine::Log::Error("window settings: cannot move unusable '{}' aside: {}", file.string(), why);
      return false;
    }
    if (!aside.empty()) Engine::Log::Info("window settings: the unusable '{}' is kept as '{}'", file.string(), aside.string());
    // Cleared so that later saves replace the new file instead of moving it aside as well.
    SetAsideOnSave = false;
  }
  nlohmann::json document = nlohmann::json::object();
  // Kept fields go in first so that the known ones below win on a shared name. Text that does not
  // parse is dropped.
  for (const auto& [key, text] : OtherKeys) {
    nlohmann::json value;
    if (Engine::ParseJson(text, value, why)) document[key] = std::move(value);
  }
  document["Width"] = Width;
  document["Height"] = Height;
  document["Fullscreen"] = Fullscreen;
  document["MasterVolume"] = MasterVolume;
  if (!Engine::WriteFileAtomically(file, document.dump(2) + "\n", why)) {
    Engine::Log::Error("window settings: {}", why);
    return false;
  }
  return true;
}

}  // namespace EngineBackends
