// Render submissions: trails handed to the render world every frame.

#include <vector>

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "BenchMain.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Render/RibbonRing.h"
#include "Engine/Runtime.h"

namespace {

constexpr int TrailCount = 64;
constexpr int TrailPoints = 64;

// Trails stand side by side, with the index as x, and their points lie 0.2 apart along z; the last
// push, i = 73, lands at z = 14.6.
Engine::RibbonRing MakeTrail(int index) {
  Engine::RibbonRing ring(TrailPoints);
  // More points than fit, so the ring wraps as a live trail's does.
  for (int i = 0; i < TrailPoints + 10; ++i) {
    ring.Push({{static_cast<float>(index), 0, static_cast<float>(i) * 0.2f}, 0.3f, glm::vec4(0.1f, 0.1f, 0.1f, 0.8f)});
  }
  return ring;
}

// The trails are built before the timed loop, so an iteration measures only 64 submissions and one
// Present. Present runs every iteration to end the frame, so submissions do not pile up across
// iterations.
void RibbonsIntoTheWorldsPool(benchmark::State& state) {
  Engine::Runtime runtime;
  Engine::RenderWorld& world = runtime.Render();
  std::vector<Engine::RibbonRing> trails;
  for (int t = 0; t < TrailCount; ++t) trails.push_back(MakeTrail(t));
  for (auto _ : state) {
    for (const Engine::RibbonRing& trail : trails) world.SubmitRibbon(trail);
    world.Present();
    benchmark::DoNotOptimize(world.Ribbons().data());
  }
}
BENCHMARK(RibbonsIntoTheWorldsPool);

// The same points checked and copied into three fresh lists per ribbon and frame, as each
// trail would need without a shared pool.
void RibbonsIntoFreshLists(benchmark::State& state) {
  struct Lists {
    std::vector<glm::vec3> Points;
    std::vector<float> Widths;
    std::vector<glm::vec4> Colors;
  };
  std::vector<Engine::RibbonRing> trails;
  for (int t = 0; t < TrailCount; ++t) trails.push_back(MakeTrail(t));
  // Both outer vectors keep their capacity from frame to frame, but the lists inside are new for
  // each ribbon, which makes 64 * 3 = 192 reservations a frame.
  std::vector<Lists> pending;
  std::vector<Lists> presented;
  for (auto _ : state) {
    for (const Engine::RibbonRing& trail : trails) {
      Lists& lists = pending.emplace_back();
      lists.Points.reserve(trail.Size());
      lists.Widths.reserve(trail.Size());
      lists.Colors.reserve(trail.Size());
      for (std::size_t i = 0; i < trail.Size(); ++i) {
        const Engine::RibbonPoint& p = trail[i];
        // The result only costs the time of the check: it goes to DoNotOptimize so the compiler
        // keeps the work, and the point is copied either way.
        const bool good = Engine::IsFinite(p.Position) && Engine::IsFinite(p.Width) && p.Width >= 0 &&
                          Engine::IsFinite(glm::vec3(p.Color)) && Engine::IsFinite(p.Color.a);
        benchmark::DoNotOptimize(good);
        lists.Points.push_back(trail[i].Position);
        lists.Widths.push_back(trail[i].Width);
        lists.Colors.push_back(trail[i].Color);
      }
    }
    // After the swap, pending holds the previous frame's lists, and clear frees them while this
    // frame's stay alive in presented.
    presented.swap(pending);
    pending.clear();
    benchmark::DoNotOptimize(presented.data());
  }
}
BENCHMARK(RibbonsIntoFreshLists);

// The initialiser runs before main, and both names must match the benchmark functions registered
// above.
const bool Registered = [] {
  TorvanBench::ReportRatio("RibbonsIntoTheWorldsPool", "RibbonsIntoFreshLists",
                           "64 trails of 64 points a frame: render world's pool / fresh lists per ribbon");
  return true;
}();

}  // namespace
