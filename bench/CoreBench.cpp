// Engine core: lifecycle dispatch and instantiation.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "BenchMain.h"
#include "Engine/Core/Log.h"
#include "Engine/Data/ObjectIO.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"

namespace {

// A component with almost no work of its own, so the dispatch benchmarks mostly time the calls.
// One physics step plus one update adds half of Rate to Value.
class Ticker : public Engine::Component {
 public:
  float Value = 0;
  float Rate = 1;
  void Reflect(Engine::FieldVisitor& v) override {
    v.Visit("Value", Value);
    // The templates written by TemplateText set this field by the same name.
    v.Visit("Rate", Rate);
  }
  void OnUpdate() override { Value += Rate; }
  void OnPhysicsStep() override { Value -= Rate * 0.5f; }
};

// Each benchmark that needs the type calls this, since a filter may run any one of them alone. In
// a full run it is therefore called several times, and RegisterComponent has to accept that.
void RegisterBenchTypes() { Engine::TypeRegistry::Instance().RegisterComponent<Ticker>("BenchTicker"); }

// The ratio label at the end of the file says 10k components; change both together.
constexpr int DispatchCount = 10000;

// The common setup of both dispatch benchmarks, so that they tick the same number of components
// made in the same way. Tickers only borrows its pointers; the components live in the scene.
struct DispatchScene {
  Engine::Runtime Runtime;
  std::vector<Ticker*> Tickers;
  DispatchScene() {
    RegisterBenchTypes();
    for (int i = 0; i < DispatchCount; ++i) {
      Tickers.push_back(Runtime.GetScene().CreateObject("T").AddComponent<Ticker>());
    }
    // Pending starts are run here so that they don't fall into the first timed iteration.
    Runtime.GetScene().RunPendingStarts();
  }
};

void DispatchThroughScene(benchmark::State& state) {
  DispatchScene s;
  Engine::Scene& scene = s.Runtime.GetScene();
  for (auto _ : state) {
    scene.DispatchPhysicsStep();
    scene.DispatchUpdate();
  }
  benchmark::DoNotOptimize(s.Tickers.front()->Value);
}
BENCHMARK(DispatchThroughScene);

void DispatchPlainVirtualLoop(benchmark::State& state) {
  DispatchScene s;
  // Base-class pointers make the calls below go through Component's virtual methods, with the list
  // built outside the timed loop.
  std::vector<Engine::Component*> all(s.Tickers.begin(), s.Tickers.end());
  for (auto _ : state) {
    // Two full passes, physics steps and then updates, in the same order as the two dispatch calls
    // in DispatchThroughScene.
    for (Engine::Component* c : all) c->OnPhysicsStep();
    for (Engine::Component* c : all) c->OnUpdate();
  }
  benchmark::DoNotOptimize(s.Tickers.front()->Value);
}
BENCHMARK(DispatchPlainVirtualLoop);

// A leaf four levels below a root, each level offset, turned and scaled, as a wheel's model
// sits below its car.
struct TransformChain {
  Engine::Runtime Runtime;
  Engine::Transform* Root = nullptr;
  Engine::Transform* Leaf = nullptr;
  TransformChain() {
    Engine::Transform* parent = nullptr;
    // Five objects, depth 0 to 4, each the child of the one before. Level 3, for example, sits at
    // y = 0.75 and is turned by 0.4 rad about y.
    for (int depth = 0; depth <= 4; ++depth) {
      Engine::Transform& t = Runtime.GetScene().CreateObject(fmt::format("Level{}", depth), parent).GetTransform();
      t.SetLocalPosition({0.5f, 0.25f * static_cast<float>(depth), 1});
      t.SetLocalRotation(glm::angleAxis(0.1f * static_cast<float>(depth + 1), glm::vec3(0, 1, 0)));
      t.SetLocalScale({1, 1.01f, 1});
      if (!Root) Root = &t;
      parent = &t;
    }
    // After the loop, parent points at the last transform made, which is the deepest.
    Leaf = parent;
  }
};

// Nothing moves during the loop, so this is the cost of reading a world position again when no
// transform above it has changed.
void WorldPositionUnchanged(benchmark::State& state) {
  TransformChain chain;
  for (auto _ : state) benchmark::DoNotOptimize(chain.Leaf->Position());
}
BENCHMARK(WorldPositionUnchanged);

// The root moves before every read, as a body does every fixed step.
void WorldPositionAfterRootMove(benchmark::State& state) {
  TransformChain chain;
  float x = 0;
  for (auto _ : state) {
    // The position differs from the last one on every iteration, so each set is a real move; going
    // back to 0 after 100 keeps x small.
    x = x > 100 ? 0 : x + 0.01f;
    chain.Root->SetLocalPosition({x, 0, 0});
    benchmark::DoNotOptimize(chain.Leaf->Position());
  }
}
BENCHMARK(WorldPositionAfterRootMove);

// A template of 200 objects: a chain of groups, each with a ticker.
std::string TemplateText() {
  nlohmann::json root = {{"name", "Root"}, {"children", nlohmann::json::array()}};
  for (int g = 0; g < 20; ++g) {
    nlohmann::json group = {{"name", fmt::format("Group{}", g)}, {"position", {g, 0, 0}}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < 9; ++i) {
      // The extra pair of braces around the component makes "components" an array with one object
      // in it. Items get Rate 0 to 8 and a y rotation of 0 to 80.
      group["children"].push_back({{"name", fmt::format("Item{}", i)},
                                   {"rotation", {0, i * 10, 0}},
                                   {"components", {{{"type", "BenchTicker"}, {"Rate", i}}}}});
    }
    // push_back stores a copy, so the group has to be filled with its items first.
    root["children"].push_back(group);
  }
  // 1 root + 20 groups + 180 items = 201 objects.
  return nlohmann::json{{"type", "Template"}, {"root", root}}.dump(2);
}

// The text is made once, outside the loop. The document is new in each iteration, so building and
// freeing it are both part of the time.
void ParseTemplateFile(benchmark::State& state) {
  const std::string text = TemplateText();
  for (auto _ : state) {
    nlohmann::json document;
    std::string error;
    Engine::ParseJson(text, document, error);
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(ParseTemplateFile);

// The library's own parser on the same text: what the nesting limit and the repeated-key check cost.
void ParseTemplateFileLibraryOnly(benchmark::State& state) {
  const std::string text = TemplateText();
  for (auto _ : state) {
    // The arguments mean no callback and no exceptions: on bad text the library returns a
    // discarded value instead of throwing.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(ParseTemplateFileLibraryOnly);

// Parsing and reading the prototype happen once, before the loop; only the cloning is timed. The
// prototype is read into the asset store's template scene, and the clones go into the runtime's
// own scene.
void InstantiateTemplate(benchmark::State& state) {
  RegisterBenchTypes();
  Engine::Runtime runtime;
  nlohmann::json document;
  std::string error;
  Engine::ParseJson(TemplateText(), document, error);
  Engine::ObjectReader reader(runtime.Assets().TemplateScene(), runtime.Assets(), "bench");
  Engine::SceneObject* prototype = reader.ReadObject(document["root"]);
  reader.Finish();
  Engine::Scene& scene = runtime.GetScene();
  for (auto _ : state) {
    Engine::SceneObject* clone = scene.Instantiate(*prototype);
    benchmark::DoNotOptimize(clone);
    // Removing the clone is kept out of the time, and doing it in every iteration stops the scene
    // from growing as the run goes on.
    state.PauseTiming();
    scene.DestroyImmediate(*clone);
    state.ResumeTiming();
  }
}
BENCHMARK(InstantiateTemplate);

// Runs before main as a static initialiser. The names must match the registered benchmarks
// exactly, because main silently skips a ratio whose name has no time. A printed 1.50 on the first
// line would mean that scene dispatch takes half as long again as the plain loop.
const bool Registered = [] {
  TorvanBench::ReportRatio("DispatchThroughScene", "DispatchPlainVirtualLoop",
                           "scene dispatch / plain virtual loop (10k components)");
  TorvanBench::ReportRatio("WorldPositionUnchanged", "WorldPositionAfterRootMove",
                           "4-deep world position read, unchanged / after the root moved");
  TorvanBench::ReportRatio("InstantiateTemplate", "ParseTemplateFile", "instantiate 201-object template / parse its file");
  TorvanBench::ReportRatio("ParseTemplateFile", "ParseTemplateFileLibraryOnly",
                           "ParseJson / the library's parser alone (201-object template)");
  return true;
}();

}  // namespace
