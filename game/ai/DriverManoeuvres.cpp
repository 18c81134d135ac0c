/*
 * Stateless helpers turn a target point and a target speed into an angle, a slowing factor and a
 * pedal ratio, while StuckReversal keeps the state that carries a stuck car from waiting to
 * reversing and back to driving.
 */
#include "ai/DriverManoeuvres.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "Engine/Scene/Transform.h"

namespace Torvan {

namespace {

constexpr float StuckSpeed = 10;       // m/s, below which a car may count as stuck
constexpr float StuckSpeedChange = 1;  // m/s from PrevSpeed
constexpr float StuckPedals = 0.1f;    // throttle + brake above which the driver is trying to move

}  // namespace

float SignedAngleTo(const Engine::Transform& driver, const glm::vec3& point) {
  const glm::vec3 local = driver.InverseTransformPoint(point);
  if (local.x == 0 && local.z == 0) return 0;
  // The arguments are x then z, so the angle is measured from forward: 3 m right and 3 m ahead
  // gives 45.
  return glm::degrees(std::atan2(local.x, local.z));
}

float TurnFactor(float angle, float lookAngle) {
  // Written as a negation so that a NaN is caught along with 0 and negative angles.
  if (!(lookAngle > 0)) return 1;
  return std::min(std::abs(1 - std::abs(angle) / lookAngle), 1.0f);
}

float PedalRatio(float target, float speed) {
  if (speed > 0) return target / speed - 1;
  return target > 0 ? 1.0f : 0.0f;
}

void StuckReversal::ReversalStep(float dt, float gameTime, float reverceTime) {
  if (ReverseTimer < reverceTime) {
    ReverseTimer += dt;
    return;
  }
  LastReverceTime = gameTime;
  ReverseTimer = 0;
  Reverse = false;
}

StuckReversal::Outcome StuckReversal::StuckTest(float speed, float pedals, float dt, float gameTime, float waitTime,
                                                float betweenTime) {
  const bool stuck = speed < StuckSpeed && std::abs(speed - PrevSpeed) < StuckSpeedChange && pedals > StuckPedals;
  if (!stuck) {
    ReverseTimer = 0;
    return Outcome::Drive;
  }
  if (ReverseTimer < waitTime) {
    ReverseTimer += dt;
    return Outcome::Drive;
  }
  // One timer serves both phases, so it restarts here: a reversal counts from 0, and a reset car
  // must be stuck for the whole wait again.
  ReverseTimer = 0;
  if (gameTime - LastReverceTime > betweenTime) {
    Reverse = true;
    return Outcome::StartReversal;
  }
  return Outcome::ResetCar;
}

}  // namespace Torvan
