// The arithmetic and the stuck-and-reverse routine the computer drivers share.

#include <cmath>

#include <gtest/gtest.h>

#include "ai/DriverManoeuvres.h"

using Torvan::StuckReversal;

namespace {

TEST(DriverManoeuvresTest, TurnFactorFallsToZeroAtTheLookAngleAndRisesAgainBeyond) {
  struct Case {
    float Angle, Factor;
  };
  // The factor is |1 - |angle| / 30|, capped at 1: 45 gives |1 - 1.5| = 0.5, and -120 would give 3
  // but stays at 1. The sign of the angle does not matter.
  const Case cases[] = {{0, 1}, {15, 0.5f}, {-30, 0}, {45, 0.5f}, {60, 1}, {-120, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Torvan::TurnFactor(c.Angle, 30), c.Factor) << c.Angle;
}

TEST(DriverManoeuvresTest, PedalRatioOfAStandingCarIsFiniteFullThrottleOrNothing) {
  // Target over current speed, minus 1: -0.35 here, negative because the car is too fast.
  EXPECT_FLOAT_EQ(Torvan::PedalRatio(13, 20), 13.0f / 20 - 1);
  // Dividing by a speed of 0 would be infinite, so the result is capped at full throttle.
  EXPECT_EQ(Torvan::PedalRatio(6, 0), 1.0f);
  EXPECT_EQ(Torvan::PedalRatio(0, 0), 0.0f) << "a speed limit of 0 at rest: not a number before";
}

// Stuck for the wait: a reversal when the last one ended long enough ago, else a reset.
TEST(DriverManoeuvresTest, StuckForTheWaitItReversesOrWhenStuckAgainTooSoonResetsTheCar) {
  constexpr float Dt = 0.02f, Wait = 2, Reverse = 2, Between = 6;
  StuckReversal stuck;
  // Starting at 7 puts the end of the wait near 9, more than Between after the initial last
  // reversal time of 0, so a reversal is allowed.
  float time = 7;
  StuckReversal::Outcome outcome = StuckReversal::Outcome::Drive;
  int steps = 0;
  // The limit of 1000 steps, 20 s, makes a test that never leaves Drive fail instead of hang.
  for (; outcome == StuckReversal::Outcome::Drive && steps < 1000; ++steps, time += Dt) {
    outcome = stuck.StuckTest(0.2f, 1, Dt, time, Wait, Between);
  }
  EXPECT_EQ(outcome, StuckReversal::Outcome::StartReversal);
  EXPECT_NEAR(static_cast<float>(steps) * Dt, Wait, 2 * Dt);
  EXPECT_TRUE(stuck.Reverse);
  for (; stuck.Reverse; time += Dt) stuck.ReversalStep(Dt, time, Reverse);
  // About 7 + 2 + 2 = 11. Each phase may run a step or so over, hence the wider tolerance.
  EXPECT_NEAR(stuck.LastReverceTime, 7 + Wait + Reverse, 4 * Dt);

  outcome = StuckReversal::Outcome::Drive;
  for (steps = 0; outcome == StuckReversal::Outcome::Drive && steps < 1000; ++steps, time += Dt) {
    outcome = stuck.StuckTest(0.2f, 1, Dt, time, Wait, Between);
  }
  EXPECT_EQ(outcome, StuckReversal::Outcome::ResetCar) << "stuck again 2 s after the reversal";
  EXPECT_FALSE(stuck.Reverse);

  // Moving, or not trying to, is not stuck: the count starts again.
  stuck.StuckTest(0.2f, 1, Dt, time, Wait, Between);
  // The timer must be running first, or the zero checked after the next call would prove nothing.
  EXPECT_GT(stuck.ReverseTimer, 0.0f);
  EXPECT_EQ(stuck.StuckTest(3, 1, Dt, time, Wait, Between), StuckReversal::Outcome::Drive);
  EXPECT_EQ(stuck.ReverseTimer, 0.0f);
  stuck.StuckTest(0.2f, 1, Dt, time, Wait, Between);
  // The speed is still low, but an input of 0.05 is too small to count as trying to move.
  EXPECT_EQ(stuck.StuckTest(0.2f, 0.05f, Dt, time, Wait, Between), StuckReversal::Outcome::Drive);
  EXPECT_EQ(stuck.ReverseTimer, 0.0f);
}

}  // namespace
