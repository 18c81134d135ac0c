/*
 * Follows draws through RenderWorld: a test submits billboards, ribbons, text or particles,
 * presents them, and reads them back from the presented lists. A submission stays out of those
 * lists until the next present, which replaces what the previous one showed. The particle tests
 * call Present directly, while the others run a whole frame through the scene fixture. Between
 * them they pin which input is refused, how refusals are logged, and how long point storage and
 * material references last.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/Material.h"
#include "Engine/Render/RenderWorld.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// NaN compares false with every number, so a range check such as size < 0 lets it through; it has
// to be caught in its own right.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class RenderSubmissionTest : public TorvanTest::SceneTest {
 protected:
  RenderWorld& World() { return RuntimeRef().Render(); }
};

TEST_F(RenderSubmissionTest, DrawsSubmittedDuringAFrameArePresentedUntilTheNextPresent) {
  RenderWorld& world = World();
  world.SubmitBillboard({1, 2, 3}, 0.5f, {1, 0, 0, 1});
  const std::vector<glm::vec3> points{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  const std::vector<float> widths{0.1f, 0.2f, 0.3f};
  const std::vector<glm::vec4> colors(3, glm::vec4(1));
  world.SubmitRibbon(points, widths, colors);
  // glm takes w first, so this is a rotation of length 2 that must come out with a w of 1.
  world.SubmitText3D({0, 1, 0}, glm::quat(2, 0, 0, 0), "Lap 1", 0.4f, {1, 1, 1, 1});
  EXPECT_TRUE(world.Billboards().empty());  // nothing presented yet
  RunFrames(1);
  ASSERT_EQ(world.Billboards().size(), 1u);
  EXPECT_EQ(world.Billboards()[0].Position, glm::vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(world.Billboards()[0].Size, 0.5f);
  ASSERT_EQ(world.Ribbons().size(), 1u);
  ASSERT_EQ(world.Ribbons()[0].Points.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(world.Ribbons()[0].Points[i].Width, widths[i]);
  ASSERT_EQ(world.Texts().size(), 1u);
  EXPECT_EQ(world.Texts()[0].Text, "Lap 1");
  EXPECT_FLOAT_EQ(world.Texts()[0].Rotation.w, 1.0f);  // normalised
  // Effects that stop submitting stop showing: each frame presents only its own draws.
  RunFrames(1);
  EXPECT_TRUE(world.Billboards().empty());
  EXPECT_TRUE(world.Ribbons().empty());
  EXPECT_TRUE(world.Texts().empty());
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(RenderSubmissionTest, BadSubmissionsAreDroppedWithOneLineUntilAFrameIsClean) {
  RenderWorld& world = World();
  const std::vector<glm::vec3> points{{0, 0, 0}, {0, 0, 1}};
  const std::vector<float> oneWidth{0.1f};
  const std::vector<glm::vec4> colors(2, glm::vec4(1));
  // The same four faults come back for three frames, yet one log line is expected for the whole
  // run: a NaN position, a negative size, two points with one width, and a NaN in a colour.
  for (int frame = 0; frame < 3; ++frame) {
    world.SubmitBillboard({NaN, 0, 0}, 1, glm::vec4(1));
    world.SubmitBillboard({0, 0, 0}, -1, glm::vec4(1));
    world.SubmitRibbon(points, oneWidth, colors);  // widths do not match the points
    world.SubmitText3D({0, 0, 0}, glm::quat(1, 0, 0, 0), "x", 1, {1, NaN, 1, 1});
    world.SubmitBillboard({0, 0, 0}, 1, glm::vec4(1));  // the good one still draws
    RunFrames(1);
  }
  EXPECT_EQ(world.Billboards().size(), 1u);
  EXPECT_TRUE(world.Ribbons().empty());
  EXPECT_TRUE(world.Texts().empty());
  EXPECT_EQ(_Log.ErrorCountContaining("4 draw submissions dropped"), 1u);
  // A frame without refusals ends the run of bad ones, so the next bad submission earns a new
  // line, here with the singular wording.
  RunFrames(1);  // clean
  world.SubmitBillboard({0, 0, 0}, NaN, glm::vec4(1));
  RunFrames(1);
  EXPECT_EQ(_Log.ErrorCountContaining("1 draw submission dropped"), 1u);
}

TEST_F(RenderSubmissionTest, ARibbonOfOnePointAndEmptyTextDrawNothingQuietly) {
  const std::vector<glm::vec3> point{{0, 0, 0}};
  const std::vector<float> width{1};
  const std::vector<glm::vec4> color{glm::vec4(1)};
  // One point spans no segment, so this is valid input with nothing to draw and must not count as
  // a dropped submission.
  World().SubmitRibbon(point, width, color);
  World().SubmitText3D({0, 0, 0}, glm::quat(1, 0, 0, 0), "", 1, glm::vec4(1));
  RunFrames(1);
  EXPECT_TRUE(World().Ribbons().empty());
  EXPECT_TRUE(World().Texts().empty());
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(RenderSubmissionTest, ARingIsPresentedOldestFirstWithItsMaterialAndTileStart) {
  RibbonRing ring(3);
  // The ring holds three points, so the fourth push displaces z 0 and leaves 2, 3 and 5. TileStart
  // takes up the lost length of 2, which keeps the tiling in place on the points that remain.
  for (float z : {0.0f, 2.0f, 3.0f, 5.0f}) ring.Push({{0, 0, z}, 0.5f, glm::vec4(1)});  // wraps
  Material skid;
  World().SubmitRibbon(ring, &skid, 4);
  RunFrames(1);
  ASSERT_EQ(World().Ribbons().size(), 1u);
  const RibbonDraw& ribbon = World().Ribbons()[0];
  ASSERT_EQ(ribbon.Points.size(), 3u);
  EXPECT_FLOAT_EQ(ribbon.Points[0].Position.z, 2);
  EXPECT_FLOAT_EQ(ribbon.Points[2].Position.z, 5);
  EXPECT_EQ(ribbon.Material.Get(), &skid);
  EXPECT_FLOAT_EQ(ribbon.TileLength, 4);
  EXPECT_FLOAT_EQ(ribbon.TileStart, 2);  // the dropped segment 0 to 2
}

TEST_F(RenderSubmissionTest, ABadRibbonIsDroppedWithoutDisturbingItsNeighbours) {
  const std::vector<RibbonPoint> good{{{0, 0, 0}, 1, glm::vec4(1)}, {{0, 0, 1}, 1, glm::vec4(1)}};
  const std::vector<RibbonPoint> bad{{{0, 0, 0}, 1, glm::vec4(1)}, {{0, 0, 1}, -1, glm::vec4(1)}};
  World().SubmitRibbon(good);
  World().SubmitRibbon(bad);
  // A NaN tile length drops the ribbon although its points are good. With the negative width above
  // that makes two refusals, leaving the first and last submissions.
  World().SubmitRibbon(good, nullptr, NaN);
  World().SubmitRibbon(good, nullptr, 1, 0.5f);
  RunFrames(1);
  ASSERT_EQ(World().Ribbons().size(), 2u);
  for (const RibbonDraw& ribbon : World().Ribbons()) {
    ASSERT_EQ(ribbon.Points.size(), 2u);
    EXPECT_FLOAT_EQ(ribbon.Points[1].Width, 1);
  }
  EXPECT_FLOAT_EQ(World().Ribbons()[1].TileStart, 0.5f);
  EXPECT_EQ(_Log.ErrorCountContaining("2 draw submissions dropped"), 1u);
}

// Trails submit every frame: their points must land in storage kept from frame to frame.
TEST_F(RenderSubmissionTest, RibbonsReuseTheirStorageFromFrameToFrame) {
  RibbonRing ring(32);
  for (int i = 0; i < 32; ++i) ring.Push({{0, 0, static_cast<float>(i)}, 0.3f, glm::vec4(1)});
  std::vector<const RibbonPoint*> storage;
  // Frame 4 is compared with 2 and frame 5 with 3, so the buffers may still grow and move during
  // the first frames.
  for (int frame = 0; frame < 6; ++frame) {
    for (int trail = 0; trail < 4; ++trail) World().SubmitRibbon(ring);
    RunFrames(1);
    ASSERT_EQ(World().Ribbons().size(), 4u);
    storage.push_back(World().Ribbons()[0].Points.data());
  }
  // Two buffers take turns: what was presented two frames ago holds this frame's points.
  for (int frame = 4; frame < 6; ++frame) EXPECT_EQ(storage[frame], storage[frame - 2]) << frame;
}

TEST_F(RenderSubmissionTest, ADrawHoldsItsMaterialWeakly) {
  auto smoke = std::make_unique<Material>();
  World().SubmitBillboard({0, 0, 0}, 1, glm::vec4(1), smoke.get());
  RunFrames(1);
  ASSERT_EQ(World().Billboards().size(), 1u);
  EXPECT_EQ(World().Billboards()[0].Material.Get(), smoke.get());
  // No frame runs before the next check, so the draw already presented must itself notice that its
  // material is gone.
  smoke.reset();
  EXPECT_EQ(World().Billboards()[0].Material.Get(), nullptr);  // the default look, not a dangling pointer
}

// The particle check runs over a draw's floats in lanes with a tail: a bad value is caught in
// every field, at every place in draws of every length.
TEST_F(RenderSubmissionTest, AParticleDrawWithAnyBadValueIsDroppedWholeWhereverTheValueIs) {
  constexpr float Inf = std::numeric_limits<float>::infinity();
  struct Bad {
    const char* Name;
    float Value;
    // Set for a value that is wrong as a size but fine elsewhere: the good particle has -2 as its
    // y.
    bool SizeOnly;
  };
  const Bad bads[] = {{"NaN", NaN, false}, {"infinity", Inf, false}, {"-infinity", -Inf, false},
                      {"negative size", -0.5f, true}};
  // These counts give 23 places, each tried with 25 faults (three values in eight fields, plus the
  // negative size), so 575 separate draws.
  for (const std::size_t count : {1u, 2u, 3u, 17u}) {
    for (std::size_t at = 0; at < count; ++at) {
      // Fields count along the particle: 0 to 2 the position, 3 the size, 4 to 7 the colour.
      // Moving a member of BillboardInstance would change what an index hits.
      for (int field = 0; field < 8; ++field) {
        for (const Bad& bad : bads) {
          if (bad.SizeOnly && field != 3) continue;
          std::vector<BillboardInstance> particles(count, BillboardInstance{{1, -2, 3}, 0.5f, {0, 0.5f, 1, 1}});
          float* floats = &particles[at].Position.x;
          floats[field] = bad.Value;
          World().SubmitParticles(particles);
          World().Present();
          EXPECT_TRUE(World().Particles().empty()) << bad.Name << " in field " << field << " of " << at << "/" << count;
        }
      }
    }
  }
  // 1e30 is finite but its square overflows a float, so a check that multiplied values together
  // would refuse this draw. Minus zero has its sign bit set, yet it is not below zero.
  std::vector<BillboardInstance> edge(3, BillboardInstance{{-1e30f, 0, 1e30f}, 0, {0, 0, 0, 0}});
  edge[1].Size = -0.0f;
  World().SubmitParticles(edge);
  World().Present();
  ASSERT_EQ(World().Particles().size(), 1u) << "huge positions and sizes of 0 and -0 draw";
  EXPECT_EQ(World().Particles()[0].Particles.size(), 3u);
}

TEST_F(RenderSubmissionTest, ParticlesWrittenInPlaceDrawTheUsedPartOfTheirRoom) {
  Material smoke;
  // Begin hands out room to write into and End says how much of it was used: two of the four slots
  // are filled and kept.
  std::span<BillboardInstance> room = World().BeginParticles(4);
  ASSERT_EQ(room.size(), 4u);
  room[0] = {{1, 0, 0}, 1, glm::vec4(1)};
  room[1] = {{2, 0, 0}, 1, glm::vec4(1)};
  World().EndParticles(2, &smoke);
  // Room given back unused leaves no empty draw behind, which is why the copied particle is found
  // at index 1.
  World().BeginParticles(3);
  World().EndParticles(0);  // nothing drawn
  const std::vector<BillboardInstance> copied{{{3, 0, 0}, 1, glm::vec4(1)}};
  World().SubmitParticles(copied);
  World().Present();
  ASSERT_EQ(World().Particles().size(), 2u);
  const ParticleDraw& first = World().Particles()[0];
  ASSERT_EQ(first.Particles.size(), 2u);
  EXPECT_EQ(first.Material.Get(), &smoke);
  EXPECT_EQ(first.Particles[1].Position.x, 2);
  ASSERT_EQ(World().Particles()[1].Particles.size(), 1u);
  EXPECT_EQ(World().Particles()[1].Particles[0].Position.x, 3);
}

}  // namespace
