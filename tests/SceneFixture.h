#pragma once
// Shared test scaffolding: a runtime on a scratch content folder, and small probe components.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"

namespace TorvanTest {

/// Registers the probe types below; called once from the test main.
void RegisterTestTypes();

/// The repository's content folder.
std::filesystem::path ContentRoot();

/// A fresh runtime on a temporary content folder that a test fills with files.
class SceneTest : public testing::Test {
 protected:
  SceneTest();
  ~SceneTest() override;

  /// Writes `text` to `<content>/<name>.json`.
  void WriteContent(const std::string& name, const std::string& text);
  /// Recreates the runtime so it sees content written since (the scene list is read at start).
  Engine::Runtime& Restart();
  /// A fresh runtime on the repository's content; preferences stay in the test's own folder.
  Engine::Runtime& RestartOnRepositoryContent();
  /// Runs whole frames of the fixed step length.
  void RunFrames(int frames);
  void RunSeconds(float seconds);

  Engine::Runtime& RuntimeRef() { return *_Runtime; }
  Engine::Scene& GetScene() { return _Runtime->GetScene(); }

  std::filesystem::path _Content;
  std::unique_ptr<Engine::Runtime> _Runtime;
  Engine::LogCapture _Log;

 private:
  Engine::Runtime& StartOn(const std::filesystem::path& content);
};

/// Appends "<label>:<event>" for every lifecycle handler into a shared journal.
class Probe : public Engine::Component {
 public:
  std::string Label;            ///< authored
  Engine::Handle<Probe> Other;  ///< authored reference
  std::vector<Engine::Handle<Engine::SceneObject>> Targets;
  float Speed = 1;
  int RunTimeCounter = 0;       ///< not authored: starts fresh in clones

  static std::vector<std::string>& Journal();

  void Reflect(Engine::FieldVisitor& v) override;
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnPhysicsStep() override { Note("step"); }
  void OnUpdate() override { Note("update"); }
  void OnAfterUpdate() override { Note("after"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* what) { Journal().push_back(Label + ":" + what); }
};

/// Counts calls with no journal, for dispatch benchmarks and cheap scenes.
class Counter : public Engine::Component {
 public:
  int Updates = 0;
  int Steps = 0;
  void OnUpdate() override { ++Updates; }
  void OnPhysicsStep() override { ++Steps; }
};

}  // namespace TorvanTest
