/*
 * Pins the tolerances of the float helpers with values just inside and just outside each limit,
 * and checks that NaN and infinity are turned down.
 */
#include "Engine/Core/MathUtil.h"

#include <limits>

#include <gtest/gtest.h>

namespace Engine {
namespace {

constexpr float Denorm = std::numeric_limits<float>::denorm_min();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(MathUtilTest, Approximately) {
  // The limit near zero is tiny and strict: a difference of 7 denormal steps passes and 8 fails,
  // so 1e-30 is already far too large. Near 1 and 1000 the tolerance grows with the values.
  const struct {
    float A, B;
    bool Expected;
  } cases[] = {
      {0, 0, true},
      {0, Denorm, true},
      {0, 7 * Denorm, true},
      {0, 8 * Denorm, false},
      {0, 1e-30f, false},
      {1, 1 + 1e-7f, true},
      {1, 1.00001f, false},
      {1000, 1000.0005f, true},
      {-1, 1, false},
      {NaN, NaN, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Approximately(c.A, c.B), c.Expected) << c.A << " vs " << c.B;
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(Approximately(c.B, c.A), c.Expected) << "swapped: " << c.A << " vs " << c.B;
  }
}

TEST(MathUtilTest, ApproximatelyEqualVectorsUsesDistance) {
  // The limit lies between 9e-6, accepted here, and 1.1e-5, refused below.
  EXPECT_TRUE(ApproximatelyEqual(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3 + 9e-6f)));
  EXPECT_FALSE(ApproximatelyEqual(glm::vec3(0), glm::vec3(0, 1.1e-5f, 0)));
  EXPECT_FALSE(ApproximatelyEqual(glm::vec3(NaN), glm::vec3(NaN)));
}

TEST(MathUtilTest, IsFiniteRejectsAnyBadComponent) {
  EXPECT_TRUE(IsFinite(glm::vec3(1, -2, 3)));
  EXPECT_FALSE(IsFinite(glm::vec3(1, NaN, 3)));
  EXPECT_FALSE(IsFinite(-Inf));
  EXPECT_TRUE(IsFinite(glm::quat(1, 0, 0, 0)));
  EXPECT_FALSE(IsFinite(glm::quat(1, 0, 0, Inf)));
}

}  // namespace
}  // namespace Engine
