/*
 * Checks small value helpers: layer masks, array growth, vector math, implicit conversions and
 * speed units. They are called directly, without a scene or engine, and most are compared with
 * tables whose entries include the edge cases.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "common/ArrayExtentions.h"
#include "common/C.h"
#include "common/Layer.h"
#include "common/MaskExtentions.h"
#include "common/SceneField.h"
#include "common/VectorExtentions.h"

namespace {

// Only the low five bits of the layer count: 33 acts as layer 1 and -1 as layer 31.
TEST(MaskExtentionsTest, LayerInMaskTakesTheShiftModulo32) {
  // The lowest int is the sign bit alone, which covers the top layer without shifting into the
  // sign.
  constexpr std::int32_t top = std::numeric_limits<std::int32_t>::min();  // only bit 31
  struct Case {
    std::int32_t Mask, Layer;
    bool Expected;
  };
  const Case cases[] = {{0b101, 0, true},  {0b101, 1, false}, {0b101, 2, true}, {top, 31, true},
                        {top, 30, false}, {0b10, 33, true},  {top, -1, true},  {0, 5, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Torvan::MaskExtentions::LayerInMask(c.Mask, c.Layer), c.Expected) << c.Mask << " layer " << c.Layer;
  }
}

TEST(ArrayExtentionsTest, AddReturnsALongerCopyAndLeavesTheInputAlone) {
  const std::vector<int> original{1, 2};
  const std::vector<int> grown = Torvan::ArrayExtentions::Add(original, 3);
  EXPECT_EQ(grown, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(original, (std::vector<int>{1, 2}));
  EXPECT_EQ(Torvan::ArrayExtentions::Add(std::vector<int>{}, 7), (std::vector<int>{7}));
  // The cast selects the pointer overload, where a null array counts as empty and the result holds
  // just the new element.
  EXPECT_EQ(Torvan::ArrayExtentions::Add(static_cast<const std::vector<int>*>(nullptr), 7), (std::vector<int>{7}));
}

TEST(VectorExtentionsTest, ZeroHeightDropsOnlyY) {
  EXPECT_EQ(Torvan::VectorExtentions::ZeroHeight({1.5f, -4.0f, 2.0f}), glm::vec3(1.5f, 0.0f, 2.0f));
}

// With k = speed * time and d the target's movement, the result is now - d / k + (current - old +
// d / k) * e^-k, taken for each axis.
TEST(VectorExtentionsTest, SuperSmoothLerpFollowsTheMovingTarget) {
  using Torvan::VectorExtentions::SuperSmoothLerp;
  struct Case {
    const char* Name;
    glm::vec3 Current, TargetOld, TargetNow;
    float Time, Speed;
    glm::vec3 Expected;
  };
  const float ln2 = std::log(2.0f);
  // With no time k is 0 and the formula would divide by it, so the current position is expected
  // back. For k = 10000 the exponential vanishes and d / k is 0.0001, within the tolerance used
  // below.
  const Case cases[] = {
      // k = 1, d = 1: 2 - 1 + (0 - 1 + 1) e^-1
      {"moving target", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1.0f, 1.0f, {1, 0, 0}},
      // A still target halves the gap when e^-k = 1/2.
      {"still target", {0, 0, 0}, {10, 0, 4}, {10, 0, 4}, 0.5f, 2.0f * ln2, {5, 0, 2}},
      {"no time", {3, 1, 2}, {0, 0, 0}, {9, 9, 9}, 0.0f, 5.0f, {3, 1, 2}},
      {"large k reaches the target", {-50, 0, 0}, {10, 0, 0}, {11, 0, 0}, 1.0f, 1.0e4f, {11, 0, 0}},
  };
  for (const Case& c : cases) {
    const glm::vec3 got = SuperSmoothLerp(c.Current, c.TargetOld, c.TargetNow, c.Time, c.Speed);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.Expected[i], 1e-3f) << c.Name << " axis " << i;
  }
}

TEST(ValueTypesTest, LayerSceneFieldAndUnitConstants) {
  const Torvan::Layer layer{9};
  // Both types convert implicitly, the layer to an int and the scene field to its name, so they
  // can be used where the plain value is expected.
  const std::int32_t asInt = layer;
  EXPECT_EQ(asInt, 9);
  const Torvan::SceneField scene{"menu"};
  const std::string& name = scene;
  EXPECT_EQ(name, "menu");
  // The factors turn metres per second into the display units: 10 m/s is 36 km/h, or about 22.37
  // mph.
  EXPECT_FLOAT_EQ(10.0f * Torvan::C::KPHMult, 36.0f);
  EXPECT_NEAR(10.0f * Torvan::C::MPHMult, 22.37f, 0.01f);
  // This comparison is exact and pins the constant to the float nearest to 3.6.
  EXPECT_EQ(Torvan::C::KPHMult, 3.5999999046325684f);
}

}  // namespace
