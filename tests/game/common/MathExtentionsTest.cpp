/*
 * Checks the wrapping, rounding, clamping and absolute-value helpers against tables of inputs and
 * results. Input with no valid answer must still give a defined value and log exactly one error,
 * so those tests open a log capture before the first call and count its lines.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "common/MathExtentions.h"

namespace {

using namespace Torvan::MathExtentions;

// With both bounds included the range holds max - min + 1 values: 12 in [0, 9] loses 10 and
// becomes 2, and -25 gains 30 and becomes 5. Equal bounds leave one possible result, as in [3, 3].
TEST(MathExtentionsTest, IntRepeatIncludesBothBounds) {
  struct Case {
    std::int32_t Value, Min, Max, Expected;
  };
  const Case cases[] = {
      {12, 0, 9, 2}, {-1, 0, 9, 9},  {9, 0, 9, 9},  {0, 0, 9, 0},   {10, 0, 9, 0},
      {-25, 0, 9, 5}, {7, 3, 3, 3}, {-7, -3, 3, 0}, {std::numeric_limits<std::int32_t>::max(), 0, 9, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Repeat(c.Value, c.Min, c.Max), c.Expected) << c.Value << " in [" << c.Min << ", " << c.Max << "]";
  }
}

// Here the length is max - min and the upper bound maps to the lower one: 540 in [-180, 180) loses
// 720 and becomes -180, while -190 gains 360 and becomes 170.
TEST(MathExtentionsTest, FloatRepeatExcludesTheUpperBound) {
  struct Case {
    float Value, Min, Max, Expected;
  };
  const Case cases[] = {
      {10.0f, 0.0f, 10.0f, 0.0f},   {0.0f, 0.0f, 10.0f, 0.0f},      {-0.5f, 0.0f, 10.0f, 9.5f},
      {25.0f, 0.0f, 10.0f, 5.0f},   {-190.0f, -180.0f, 180.0f, 170.0f}, {540.0f, -180.0f, 180.0f, -180.0f},
      {1.0e6f + 3.0f, 0.0f, 10.0f, 3.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Repeat(c.Value, c.Min, c.Max), c.Expected) << c.Value << " in [" << c.Min << ", " << c.Max << ")";
  }
}

// The value comes back unchanged with one error for each of a reversed range, an empty float range
// and an infinite value. Equal bounds are refused only for floats, where the half-open range would
// hold nothing.
TEST(MathExtentionsTest, RepeatRefusesRangesItCannotWrapInto) {
  Engine::LogCapture log;
  EXPECT_EQ(Repeat(5, 9, 0), 5);
  EXPECT_EQ(Repeat(5.0f, 1.0f, 1.0f), 5.0f);
  EXPECT_EQ(Repeat(std::numeric_limits<float>::infinity(), 0.0f, 1.0f), std::numeric_limits<float>::infinity());
  EXPECT_EQ(log.Errors().size(), 3u);
}

// A tie goes to the even neighbour, so 2.5 and 3.5 become 2 and 4, and both 0.5 and -0.5 become 0.
TEST(MathExtentionsTest, ToIntRoundsTiesToEven) {
  const std::pair<float, std::int32_t> cases[] = {{2.5f, 2},   {3.5f, 4},   {-2.5f, -2}, {-3.5f, -4}, {2.6f, 3},
                                                  {-2.6f, -3}, {0.5f, 0},   {-0.5f, 0},  {1.49f, 1},  {0.0f, 0}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(ToInt(value), expected) << value;
}

// NaN becomes 0 and values beyond the int range stop at its nearest end, each with an error. A
// plain cast of such values would be undefined behaviour.
TEST(MathExtentionsTest, ToIntReportsValuesWithoutAnInt) {
  Engine::LogCapture log;
  EXPECT_EQ(ToInt(std::nanf("")), 0);
  EXPECT_EQ(ToInt(3.0e9f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(ToInt(-3.0e9f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(log.Errors().size(), 3u);
}

TEST(MathExtentionsTest, ClampFamily) {
  struct Case {
    const char* Name;
    float Got, Expected;
  };
  // The one-argument forms use the range 0 to 1. AbsClamp drops the sign before it clamps, so -7
  // in [2, 5] becomes 7 and then 5, and -1 becomes 1 and then 2.
  const Case cases[] = {
      {"Clamp(-0.3)", Clamp(-0.3f), 0.0f},
      {"Clamp(1.7)", Clamp(1.7f), 1.0f},
      {"Clamp(0.4)", Clamp(0.4f), 0.4f},
      {"Clamp(5, 2, 4)", Clamp(5.0f, 2.0f, 4.0f), 4.0f},
      {"Clamp(1, 2, 4)", Clamp(1.0f, 2.0f, 4.0f), 2.0f},
      {"Clamp(3, 4, 2): lower bound wins", Clamp(3.0f, 4.0f, 2.0f), 4.0f},
      {"AbsClamp(-0.4)", AbsClamp(-0.4f), 0.4f},
      {"AbsClamp(-3)", AbsClamp(-3.0f), 1.0f},
      {"AbsClamp(-7, 2, 5)", AbsClamp(-7.0f, 2.0f, 5.0f), 5.0f},
      {"AbsClamp(-1, 2, 5)", AbsClamp(-1.0f, 2.0f, 5.0f), 2.0f},
      {"Abs(-2.5)", Abs(-2.5f), 2.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.Got, c.Expected) << c.Name;
}

// The lowest int has no positive counterpart, since 2147483648 does not fit, so the highest int is
// returned with an error. The ordinary -7 adds no line to the log.
TEST(MathExtentionsTest, IntAbsOfTheLowestIntIsReported) {
  Engine::LogCapture log;
  EXPECT_EQ(Abs(-7), 7);
  EXPECT_EQ(Abs(std::numeric_limits<std::int32_t>::min()), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
