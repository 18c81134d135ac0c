/*
 * Points are pushed into a RibbonRing of fixed capacity and read back oldest first, by index and
 * as two runs. The tests follow which points remain and how DroppedLength() adds up the segments
 * lost at the old end.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/RibbonRing.h"

using namespace Engine;

namespace {

RibbonPoint At(float z) { return {{0, 0, z}, 1, glm::vec4(1)}; }

std::vector<float> Zs(const RibbonRing& ring) {
  std::vector<float> zs;
  for (std::size_t i = 0; i < ring.Size(); ++i) zs.push_back(ring[i].Position.z);
  return zs;
}

TEST(RibbonRingTest, AFullRingDropsItsOldestPointAndCountsTheLengthDropped) {
  RibbonRing ring(3);
  for (float z : {0.0f, 1.0f, 3.0f, 6.0f, 10.0f}) ring.Push(At(z));
  EXPECT_EQ(Zs(ring), (std::vector<float>{3, 6, 10}));
  EXPECT_FLOAT_EQ(ring.DroppedLength(), 3);  // 0 to 1 to 3
  // The storage wraps: two runs, oldest first, that together are the points.
  std::vector<float> runs;
  for (const auto run : {ring.FirstRun(), ring.SecondRun()}) {
    for (const RibbonPoint& p : run) runs.push_back(p.Position.z);
  }
  EXPECT_EQ(runs, Zs(ring));
  // Dropping the point at 3 loses the segment from 3 to 6, so the length goes from 3 to 6.
  ring.PopOldest();
  EXPECT_EQ(Zs(ring), (std::vector<float>{6, 10}));
  EXPECT_FLOAT_EQ(ring.DroppedLength(), 6);
  ring.Clear();
  EXPECT_TRUE(ring.Empty());
  EXPECT_FLOAT_EQ(ring.DroppedLength(), 0);
  ring.PopOldest();  // nothing to drop
  EXPECT_TRUE(ring.Empty());
}

TEST(RibbonRingTest, ReservingLessKeepsTheNewestPoints) {
  RibbonRing ring(4);
  for (float z : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}) ring.Push(At(z));
  // The fifth push has already dropped 0 to 1; shrinking to two points drops 1 to 2 and 2 to 3 as
  // well, which makes 3.
  ring.Reserve(2);
  EXPECT_EQ(ring.Capacity(), 2u);
  EXPECT_EQ(Zs(ring), (std::vector<float>{3, 4}));
  EXPECT_FLOAT_EQ(ring.DroppedLength(), 3);
  ring.Reserve(0);  // taken as one
  EXPECT_EQ(ring.Capacity(), 1u);
  EXPECT_EQ(Zs(ring), (std::vector<float>{4}));
}

}  // namespace
