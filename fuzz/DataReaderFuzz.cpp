// Fuzz target: one data file through the real reader. The text is parsed as a document, read as
// a scene (or a template's object tree) into a scene that never runs, and every tree read is
// cloned, so the writer's internal references are read back too. References to assets load the
// real content folder ($TORVAN_CONTENT, else the repository's).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Data/Json.h"
#include "Engine/Data/ObjectIO.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Registration.h"

namespace {

Engine::Runtime& FuzzRuntime() {
  static const std::unique_ptr<Engine::Runtime> runtime = [] {
    Torvan::RegisterGameTypes();
    Engine::RuntimeSettings settings;
    const char* content = std::getenv("TORVAN_CONTENT");
    settings.ContentRoot = content && *content ? content : TORVAN_FUZZ_CONTENT;
    settings.PreferencesFile = std::filesystem::temp_directory_path() / "torvan-fuzz" / "preferences.json";
    Engine::LogCapture quiet(true);
    return std::make_unique<Engine::Runtime>(settings);
  }();
  return *runtime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Engine::Runtime& runtime = FuzzRuntime();
  Engine::LogCapture quiet(true);  // one per input, so the lines kept stay few
  nlohmann::json document;
  std::string error;
  if (!Engine::ParseJson(std::string(reinterpret_cast<const char*>(data), size), document, error, "fuzz.json") ||
      !document.is_object()) {
    return 0;
  }
  Engine::Scene scratch(runtime, false);
  {
    Engine::ObjectReader reader(scratch, runtime.Assets(), "fuzz.json");
    if (Engine::DocumentType(document) == "Template") {
      if (const auto root = document.find("root"); root != document.end()) reader.ReadObject(*root);
    } else {
      reader.ReadScene(document);
    }
    reader.Finish();
    for (Engine::SceneObject* root : reader.Roots()) scratch.Instantiate(*root);
  }
  return 0;
}
