/*
 * Gives each test a scratch folder under the system's temporary directory and a runtime that reads
 * its content from there. Construction empties the folder and the shared probe journal before the
 * first runtime starts. StartOn makes each runtime and destroys the previous one first, so
 * references to the old runtime or its scene do not survive a restart.
 */
#include "SceneFixture.h"

#include <fstream>

#include "Engine/Reflect/TypeRegistry.h"

namespace TorvanTest {

void RegisterTestTypes() {
  auto& registry = Engine::TypeRegistry::Instance();
  registry.RegisterComponent<Probe>("Probe");
  registry.RegisterComponent<Counter>("Counter");
}

std::filesystem::path ContentRoot() { return std::filesystem::path(TORVAN_SOURCE_DIR) / "content"; }

std::vector<std::string>& Probe::Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void Probe::Reflect(Engine::FieldVisitor& v) {
  v.Visit("Label", Label);
  v.Visit("Other", Other);
  v.Visit("Targets", Targets);
  v.Visit("Speed", Speed);
}

SceneTest::SceneTest() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // Suite plus test name keeps tests apart, even when they run in parallel processes.
  _Content = std::filesystem::temp_directory_path() / "torvan-tests" /
             (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(_Content);
  std::filesystem::create_directories(_Content);
  Probe::Journal().clear();
  Restart();
}

SceneTest::~SceneTest() {
  _Runtime.reset();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(_Content, ec);
}

void SceneTest::WriteContent(const std::string& name, const std::string& text) {
  const auto file = _Content / (name + ".json");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

Engine::Runtime& SceneTest::Restart() { return StartOn(_Content); }

Engine::Runtime& SceneTest::RestartOnRepositoryContent() { return StartOn(ContentRoot()); }

Engine::Runtime& SceneTest::StartOn(const std::filesystem::path& content) {
  _Runtime.reset();
  Engine::RuntimeSettings settings;
  settings.ContentRoot = content;
  settings.PreferencesFile = _Content / "preferences.json";
  _Runtime = std::make_unique<Engine::Runtime>(settings);
  return *_Runtime;
}

void SceneTest::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) _Runtime->Frame(_Runtime->GetTime().FixedDeltaTime);
}

void SceneTest::RunSeconds(float seconds) {
  // Rounds to the nearest frame: 0.055 s at a 0.02 s step is 2.75, plus 0.5 is 3.25, so 3 frames.
  RunFrames(static_cast<int>(seconds / _Runtime->GetTime().FixedDeltaTime + 0.5f));
}

}  // namespace TorvanTest
