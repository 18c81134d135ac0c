#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Files.h"
#include "Engine/Core/Log.h"
#include "Engine/Data/Json.h"
#include "Engine/Data/ObjectIO.h"
#include "Engine/Runtime.h"
#include "Registration.h"

namespace TorvanApp {

namespace fs = std::filesystem;

fs::path DefaultContent() {
  if (const char* env = std::getenv("TORVAN_CONTENT"); env && *env) return env;
  std::error_code ec;
  if (fs::is_regular_file("content/scenes.json", ec)) return "content";
  return TORVAN_DEFAULT_CONTENT;
}

bool WriteTextFile(const fs::path& file, const std::string& text) {
  std::string why;
  if (Engine::WriteFileAtomically(file, text, why)) return true;
  Engine::Log::Error("{}", why);
  return false;
}

Engine::RuntimeSettings SettingsFor(const fs::path& content, std::uint64_t seed) {
  Engine::RuntimeSettings settings;
  settings.ContentRoot = content;
  settings.Seed = seed;
  return settings;
}

namespace {

// Every listed scene must be a file of the content whose "type" is "Scene"; `types` holds the
// type of each document that could be read (the others have said why already).
void CheckSceneList(Engine::Runtime& runtime, const std::map<std::string, std::string>& types) {
  for (const auto& entry : runtime.Scenes().Entries()) {
    const auto known = types.find(entry.Asset);
    fs::path file;
    std::string error;
    std::error_code ec;
    if (known == types.end()) {
      if (!runtime.Assets().ResolvePath(entry.Asset, file, error) || !fs::is_regular_file(file, ec)) {
        Engine::Log::Error("scenes.json: scene \"{}\" has no file {}.json", entry.Name, entry.Asset);
      }
    } else if (known->second != "Scene") {
      Engine::Log::Error("scenes.json: scene \"{}\" names {}.json, whose \"type\" is \"{}\", not \"Scene\"", entry.Name,
                         entry.Asset, known->second);
    }
  }
}

}  // namespace

int Check(const fs::path& content) {
  Torvan::RegisterGameTypes();
  std::error_code ec;
  if (!fs::is_directory(content, ec)) {
    fmt::print("{}: not a content folder\n", content.generic_string());
    return 1;
  }
  std::size_t problems = 0;
  {
    // Problems go to stdout, one per line, whatever the console setting is.
    Engine::LogCapture capture(true);
    Engine::Runtime runtime(SettingsFor(content));
    Engine::AssetStore& assets = runtime.Assets();
    // Scenes are read into a scene that never runs, so checking starts nothing.
    Engine::Scene scratch(runtime, false);
    std::map<std::string, std::string> types;
    for (const std::string& name : assets.AllNames()) {
      if (name == "scenes") continue;  // read by the runtime already
      nlohmann::json document;
      std::string file;
      if (!assets.ReadDocument(name, document, file)) continue;
      const std::string type = types[name] = Engine::DocumentType(document);
      if (type == "Scene") {
        Engine::ObjectReader reader(scratch, assets, file);
        reader.ReadScene(document);
        reader.Finish();
      } else {
        assets.Load(name);
      }
    }
    CheckSceneList(runtime, types);
    // A file read twice (here, then as an asset) repeats what its parse said; one line a problem.
    std::set<std::string> seen;
    for (const std::string& line : capture.Errors()) {
      if (seen.insert(line).second) fmt::print("{}\n", line);
    }
    problems = seen.size();
  }
  fmt::print("{} problem{}\n", problems, problems == 1 ? "" : "s");
  return problems == 0 ? 0 : 1;
}

int List(const fs::path& content) {
  Torvan::RegisterGameTypes();
  Engine::Runtime runtime(SettingsFor(content));
  const auto& scenes = runtime.Scenes().Entries();
  for (std::size_t i = 0; i < scenes.size(); ++i) fmt::print("scene {} {}\n", i, scenes[i].Name);
  Engine::LogCapture quiet(true);
  for (const std::string& name : runtime.Assets().AllNames()) {
    nlohmann::json document;
    std::string file;
    if (runtime.Assets().ReadDocument(name, document, file) && Engine::DocumentType(document) == "Template") {
      fmt::print("template {}\n", name);
    }
  }
  return 0;
}

}  // namespace TorvanApp
