/*
 * Samples PerlinNoise over grids and checks the properties terrain relies on: a range near 0 to 1,
 * small changes for small steps, smooth cell borders, and a repeat every 256 units. Inputs it
 * cannot use must give 0.5.
 */
#include "Engine/Core/Noise.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"

namespace Engine {
namespace {

TEST(NoiseTest, StaysNearUnitRangeAndVaries) {
  // Both start at the opposite end, so the first sample replaces them; the checks after the loops
  // then fail for noise that is nearly flat.
  float lo = 1;
  float hi = 0;
  for (float y = -20; y < 20; y += 0.37f) {
    for (float x = -20; x < 20; x += 0.29f) {
      const float n = PerlinNoise(x, y);
      ASSERT_TRUE(n >= -0.1f && n <= 1.1f) << n << " at " << x << ", " << y;
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
  }
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
}

TEST(NoiseTest, SmallStepSmallChange) {
  constexpr float Step = 1e-3f;
  for (float y = -3; y < 3; y += 0.13f) {
    for (float x = -3; x < 3; x += 0.011f) {  // crosses cell borders and zero
      const float n = PerlinNoise(x, y);
      // A change below 0.01 over a step of 0.001 bounds the slope at about 10.
      ASSERT_LT(std::abs(PerlinNoise(x + Step, y) - n), 0.01f) << x << ", " << y;
      ASSERT_LT(std::abs(PerlinNoise(x, y + Step) - n), 0.01f) << x << ", " << y;
    }
  }
}

TEST(NoiseTest, NoStepsOrCreasesAtCellBorders) {
  // Across an integer line both the value and the slope must carry on, or terrain shows seams.
  constexpr float H = 0.01f;
  for (int k = -3; k <= 3; ++k) {
    for (float t = 0.05f; t < 1; t += 0.1f) {
      const float border = static_cast<float>(k);
      const float along[2][3] = {
          {PerlinNoise(border - H, t), PerlinNoise(border, t), PerlinNoise(border + H, t)},
          {PerlinNoise(t, border - H), PerlinNoise(t, border), PerlinNoise(t, border + H)},
      };
      for (const auto& n : along) {
        EXPECT_LT(std::abs(n[2] - n[0]), 0.05f) << k << ", " << t;
        // The second difference cancels a steady slope and leaves a change of slope times H. A
        // crease where the slope jumps by 0.2 gives 0.01 * 0.2 = 2e-3 and fails, though the check
        // above would pass it.
        EXPECT_LT(std::abs(n[2] - 2 * n[1] + n[0]), 2e-3f) << k << ", " << t;
      }
    }
  }
}

TEST(NoiseTest, DeterministicAndRepeatsEvery256) {
  const float samples[][2] = {{0.3f, 0.7f}, {-5.25f, 12.5f}, {100.1f, -3.9f}};
  for (const auto& s : samples) {
    EXPECT_EQ(PerlinNoise(s[0], s[1]), PerlinNoise(s[0], s[1]));
    // Not exact, because adding 256 rounds away low bits of the fraction.
    EXPECT_NEAR(PerlinNoise(s[0] + 256, s[1]), PerlinNoise(s[0], s[1]), 1e-4f);
    EXPECT_NEAR(PerlinNoise(s[0], s[1] - 256), PerlinNoise(s[0], s[1]), 1e-4f);
  }
}

TEST(NoiseTest, BadInputGivesMidValue) {
  LogCapture capture;
  EXPECT_EQ(PerlinNoise(std::nanf(""), 1), 0.5f);
  EXPECT_EQ(PerlinNoise(1e30f, -1e30f), 0.5f);  // huge but finite: lattice point, no overflow
  EXPECT_EQ(capture.Errors().size(), 1u);
}

}  // namespace
}  // namespace Engine
