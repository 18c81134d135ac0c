/*
 * Checks the random generator in two ways: exact sequences for given seeds, and the bounds and
 * spread of the values derived from them. Generators start from fixed seeds, so the statistical
 * checks give the same result on every run and cannot fail by chance.
 */
#include "Engine/Core/Random.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"

namespace Engine {
namespace {

// Takes the generator by reference and advances it, so a second call continues the sequence.
std::vector<std::uint32_t> Draw(Random& random, int count) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(random.NextUInt());
  return values;
}

TEST(RandomTest, SameSeedSameSequence) {
  Random a(42);
  Random b(42);
  Random c(43);
  const auto first = Draw(a, 64);
  EXPECT_EQ(first, Draw(b, 64));
  EXPECT_NE(first, Draw(c, 64));
  // Setting the seed must restart the sequence, even after 64 draws.
  a.SetSeed(42);
  EXPECT_EQ(first, Draw(a, 64));
}

TEST(RandomTest, SequenceIsPinned) {
  // Replays and generated content depend on these exact values staying put.
  Random random;
  // Uses the default seed, so changing either that seed or the algorithm breaks this test.
  EXPECT_EQ(Draw(random, 4), (std::vector<std::uint32_t>{0xc4ca4d58u, 0x4550178cu, 0x96dbbf6du, 0xaaa01385u}));
}

TEST(RandomTest, ValueCoversUnitIntervalEvenly) {
  Random random(7);
  float lo = 1;
  float hi = 0;
  double sum = 0;
  constexpr int N = 200000;
  for (int i = 0; i < N; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
  }
  // With 200000 even draws, about 20 fall within 1e-4 of each end. The mean of such a sample
  // strays by roughly 0.0006, well inside 0.005.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
  EXPECT_NEAR(sum / N, 0.5, 0.005);
}

TEST(RandomTest, FloatRangeStaysInsideEvenWhenSwapped) {
  // In the last case Max - Min overflows a float to infinity, yet the results must stay within the
  // bounds.
  const struct {
    float Min, Max;
  } cases[] = {{-2, 3}, {3, -2}, {5, 5}, {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}};
  Random random(1);
  for (const auto& c : cases) {
    const float lo = std::min(c.Min, c.Max);
    const float hi = std::max(c.Min, c.Max);
    for (int i = 0; i < 1000; ++i) {
      const float v = random.Range(c.Min, c.Max);
      ASSERT_TRUE(v >= lo && v <= hi) << v << " outside " << c.Min << ".." << c.Max;
    }
  }
}

TEST(RandomTest, FloatRangeRejectsNonFiniteBounds) {
  LogCapture capture;
  Random random;
  EXPECT_EQ(random.Range(std::nanf(""), 1.0f), 0.0f);
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(RandomTest, IntRangeExcludesUpperBound) {
  // The upper bound is left out, but an empty or reversed range such as {5, 2} gives Min.
  const struct {
    int Min, Max;
    std::set<int> Expected;
  } cases[] = {
      {0, 1, {0}},
      {-3, 3, {-3, -2, -1, 0, 1, 2}},
      {5, 5, {5}},
      {5, 2, {5}},
      {INT_MAX - 1, INT_MAX, {INT_MAX - 1}},
  };
  Random random(3);
  for (const auto& c : cases) {
    std::set<int> seen;
    // Enough draws to hit each of at most six values, so the set shows missing values as well as
    // stray ones.
    for (int i = 0; i < 2000; ++i) seen.insert(random.Range(c.Min, c.Max));
    EXPECT_EQ(seen, c.Expected) << c.Min << ".." << c.Max;
  }
}

TEST(RandomTest, IntRangeFullSpanStaysInside) {
  Random random(9);
  bool negative = false;
  bool positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The span is 4294967295, which does not fit in an int.
    const int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, ShapesHaveExpectedLengths) {
  Random random(11);
  float longestCircle = 0;
  float longestBall = 0;
  for (int i = 0; i < 5000; ++i) {
    const float circle = glm::length(random.InsideUnitCircle());
    const float ball = glm::length(random.InsideUnitSphere());
    ASSERT_LE(circle, 1.0f + 1e-6f);
    ASSERT_LE(ball, 1.0f + 1e-6f);
    ASSERT_NEAR(glm::length(random.OnUnitSphere()), 1.0f, 1e-5f);
    longestCircle = std::max(longestCircle, circle);
    longestBall = std::max(longestBall, ball);
  }
  // If points fill the shapes evenly, about 2% of the circle and 3% of the ball lie beyond 0.99,
  // so 5000 draws must reach there.
  EXPECT_GT(longestCircle, 0.99f);
  EXPECT_GT(longestBall, 0.99f);
}

}  // namespace
}  // namespace Engine
