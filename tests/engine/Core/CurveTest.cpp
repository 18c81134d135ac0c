/*
 * Checks the keyframe curve: reading values between keys, editing and sorting keys, and converting
 * to and from JSON. Curves are built in code or through FromJson and compared by value or key by
 * key. Bad keys given in code are dropped with one logged error, caught by a LogCapture that must
 * exist before the call, while bad JSON is reported through the returned text and leaves the
 * output curve alone.
 */
#include "Engine/Core/Curve.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"

namespace Engine {
namespace {

using nlohmann::json;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Uses EXPECT because ASSERT cannot return from a function with a result; on failure the test goes
// on with whatever curve is there.
Curve FromJson(const char* text) {
  Curve curve;
  std::string error;
  EXPECT_TRUE(CurveFromJson(json::parse(text), curve, error)) << text << ": " << error;
  return curve;
}

TEST(CurveTest, Evaluate) {
  const Curve line = Curve::Linear(0, 0, 2, 4);
  const Curve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  // Halfway, the out tangent adds 2 * 2 (segment length) * 0.125 = 0.5. Without scaling by the
  // length it would be 0.25.
  const Curve kick({{0, 0, 0, 2}, {2, 0, 0, 0}});  // out tangent 2 over a 2-long segment
  // Smooth tangents at inner keys are the slope between the neighbours: (4 - 0) / 2 = 2 at time 1
  // and (9 - 1) / 2 = 4 at time 2. Those are the true slopes of x * x, so 1.5 reads 2.25 exactly.
  const Curve square = FromJson(R"({"smooth": [[0, 0], [1, 1], [2, 4], [3, 9]]})");
  // An infinite tangent means no blending: the value stays 1 until the next key is reached.
  const Curve step({{0, 1, 0, Inf}, {1, 5, 0, 0}});
  const struct {
    const char* Name;
    // Rows such as Curve::Constant(3) bind a temporary here. Brace initialisation keeps it alive
    // as long as the array; storing the rows in a vector would not.
    const Curve& Shape;
    float Time;
    float Expected;
  } cases[] = {
      {"line before first", line, -1, 0},
      {"line first key", line, 0, 0},
      {"line quarter", line, 0.5f, 1},
      {"line midpoint", line, 1, 2},
      {"line last key", line, 2, 4},
      {"line after last", line, 3, 4},
      {"line NaN time", line, NaN, 0},
      {"line infinite time", line, Inf, 0},
      {"flat tangents midpoint", ease, 0.5f, 0.5f},
      {"flat tangents quarter", ease, 0.25f, 0.15625f},
      {"tangent scaled by segment", kick, 1, 0.5f},
      {"smooth at key", square, 2, 4},
      {"smooth reproduces quadratic", square, 1.5f, 2.25f},
      {"infinite tangent holds", step, 0.9f, 1},
      {"single key before", Curve::Constant(3), -100, 3},
      {"single key after", Curve::Constant(3), 100, 3},
      {"empty", Curve(), 1, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.Shape.Evaluate(c.Time), c.Expected, 1e-5f) << c.Name;
}

// The remembered segment is only a starting guess: whatever it holds, each time must read exactly
// as the plain search gives it, across jumps, steps and times in any order.
TEST(CurveTest, EvaluateFromARememberedSegmentMatchesThePlainSearch) {
  // Holds the awkward shapes: an infinite tangent at 0.3 and two keys at 0.5, which make a segment
  // of zero length.
  const Curve jumpy({{0, 1, 0, -1}, {0.3f, 0.7f, 2, Inf}, {0.5f, 0.2f, 0, 0}, {0.5f, 0.9f, -3, 1}, {1, 0, 0, 0}});
  const float times[] = {0.1f, 0.11f, 0.45f, 0.29999f, 0.3f, 0.5f, 0.49999f, 0.75f, -1, 1, 2, NaN, 0.05f, 0.99f};
  // With five keys, 3 is the last real segment, 4 the last key and 99 far out of range.
  for (const std::size_t start : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{99}}) {
    // Declared outside the inner loop, so whatever one call leaves in it is the next call's guess.
    std::size_t segment = start;
    for (const float t : times) {
      EXPECT_EQ(jumpy.Evaluate(t, segment), jumpy.Evaluate(t)) << "time " << t << " from segment " << start;
    }
  }
}

TEST(CurveTest, AddKeyKeepsOrderAndReplacesSameTime) {
  Curve curve;
  curve.AddKey(2, 20);
  curve.AddKey(0, 0);
  curve.AddKey(1, 10);
  // Same time as the key before it, so the value 10 becomes 11 and the count stays at 3.
  curve.AddKey(1, 11);
  ASSERT_EQ(curve.Length(), 3u);
  EXPECT_EQ(curve.Keys[1], (Keyframe{1, 11, 0, 0}));
  EXPECT_EQ(curve.FirstTime(), 0);
  EXPECT_EQ(curve.LastTime(), 2);

  // Created after the valid keys, so the one error counted belongs to the NaN time.
  LogCapture capture;
  curve.AddKey(NaN, 1);
  EXPECT_EQ(curve.Length(), 3u);
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(CurveTest, ConstructorSortsAndDropsBadKeys) {
  LogCapture capture;
  const Curve curve({{2, 1}, {NaN, 0}, {0, 3}});
  EXPECT_EQ(curve.Keys, (std::vector<Keyframe>{{0, 3}, {2, 1}}));
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(CurveTest, DegenerateLinearFallsBackToConstant) {
  LogCapture capture;
  // Both ends at time 1 leave no slope to compute, so the first value is used throughout.
  EXPECT_EQ(Curve::Linear(1, 5, 1, 7), Curve::Constant(5));
  EXPECT_EQ(capture.Errors().size(), 1u);
  // Ends given in reverse order are swapped and yield the same curve.
  EXPECT_EQ(Curve::Linear(2, 4, 0, 0), Curve::Linear(0, 0, 2, 4));
}

// A bare number is one key at time 0. Linear keys take the slope of the segment on either side, so
// the middle key has 2 in and 0 out; smooth gives it (2 - 0) / (3 - 0) = 2/3 both ways. End keys
// use the one slope they have.
TEST(CurveTest, JsonForms) {
  const struct {
    const char* Text;
    std::vector<Keyframe> Expected;
  } cases[] = {
      {"2.5", {{0, 2.5f}}},
      {"[]", {}},
      {"[[0, 1], [1, 2, 0.5, -0.5]]", {{0, 1}, {1, 2, 0.5f, -0.5f}}},
      {R"({"linear": [[0, 0], [1, 2], [3, 2]]})", {{0, 0, 2, 2}, {1, 2, 2, 0}, {3, 2, 0, 0}}},
      {R"({"smooth": [[0, 0], [1, 2], [3, 2]]})", {{0, 0, 2, 2}, {1, 2, 2.0f / 3, 2.0f / 3}, {3, 2, 0, 0}}},
      {R"({"smooth": [[4, 1]]})", {{4, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(FromJson(c.Text).Keys, c.Expected) << c.Text;
}

TEST(CurveTest, JsonErrors) {
  const struct {
    json Value;
    // A part of the message that must appear, so some rows give just its beginning.
    const char* Error;
  } cases[] = {
      {json::parse("[[0, 1], [1]]"), "key 1: expected [time, value] or [time, value, in, out]"},
      {json::parse("[[0, 1], [1, 2, 3]]"), "key 1: expected [time, value] or [time, value, in, out]"},
      {json::parse("[[0, 1], 5]"), "key 1: expected"},
      {json::parse("[[0, 1], [2, 1], [1, 1]]"), "keys out of order at 2"},
      {json::parse("[[0, 1], [0, 2]]"), "keys out of order at 1"},
      {json::parse(R"([[0, "a"]])"), "key 0: value is not a finite number"},
      {json::parse("[[0, true]]"), "key 0: value is not a finite number"},
      {json::parse("[[1e300, 0]]"), "key 0: time is not a finite number"},
      {json::array({json::array({0.0, 1.0, 0.0, double(NaN)})}), "key 0: out tangent is not a finite number"},
      {json(double(Inf)), "not a finite number"},
      {json::parse(R"({"linear": [[0, 0, 1, 1]]})"), "linear: key 0: expected [time, value]"},
      {json::parse(R"({"smooth": [[1, 0], [0, 1]]})"), "smooth: keys out of order at 1"},
      {json::parse(R"({"smooth": 3})"), "smooth: expected an array of keys"},
      {json::parse(R"({"cubic": []})"), "unknown curve form \"cubic\""},
      {json::parse(R"({"linear": [], "smooth": []})"), "exactly one"},
      {json::parse("\"fast\""), "expected a number, an array of keys"},
      {json(), "expected a number, an array of keys"},
  };
  for (const auto& c : cases) {
    // A recognisable starting value, so the last check can tell that a failed parse wrote nothing,
    // even when the error comes after valid keys.
    Curve curve = Curve::Constant(7);
    std::string error;
    EXPECT_FALSE(CurveFromJson(c.Value, curve, error)) << c.Value.dump();
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Value.dump() << " gave: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(curve, Curve::Constant(7)) << "output changed on failure";
  }
}

TEST(CurveTest, JsonRoundTripIsCompact) {
  const Curve curve({{0, 0.1f}, {1.5f, 2, -0.3f, 4}, {2, 1, 0, 5}});
  const json j = CurveToJson(curve);
  // Tangents are left out when both are 0. Widened to double, 0.1f would print as
  // 0.10000000149011612, so the text also shows that floats are written in short form, and the
  // comparison below that they still read back exactly.
  EXPECT_EQ(j.dump(), "[[0.0,0.1],[1.5,2.0,-0.3,4.0],[2.0,1.0,0.0,5.0]]");
  Curve back;
  std::string error;
  ASSERT_TRUE(CurveFromJson(j, back, error)) << error;
  EXPECT_EQ(back, curve);
}

}  // namespace
}  // namespace Engine
