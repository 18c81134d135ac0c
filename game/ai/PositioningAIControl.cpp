/*
 * Tracks how far along its route a driver has come. Start-up settles the path, the configuration
 * and the car in that order, then searches the whole route for the nearest sample. After that
 * ProgressUpdate only pushes the point forward from where it was, and derived drivers measure
 * their look-ahead from the resulting distance.
 */
#include "ai/PositioningAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

constexpr float SampleStep = 0.5f;  // m, spacing of the placement samples and the least progress step

}  // namespace

void PositioningAIControl::Reflect(Engine::FieldVisitor& v) {
  BaseAIControl::Reflect(v);
  v.Visit("AIPath", AIPath);
}

void PositioningAIControl::OnStart() {
  if (!AIPath) AIPath = Torvan::AIPath::FirstPath();
  Torvan::AIPath* path = AIPath.Get();
  if (!path) {
    Engine::Log::Error("AIPath not found");
    SetEnabled(false);
    return;
  }
  if (!AIConfigAsset && !path->AIConfigAsset) {
    Engine::Log::Error("AIConfig not found");
    SetEnabled(false);
    return;
  }
  // Stored in the authored field, not just passed on, so that a derived start-up can read its
  // specialised record from the same asset.
  if (!AIConfigAsset) AIConfigAsset = path->AIConfigAsset;
  UseConfig(AIConfigAsset);
  _ProgressPoint = path->GetRoutePoint(0);
  // Binding waits until path and configuration are certain, so a failure above leaves the car with
  // the driver it had.
  if (!BindCar()) return;
  _ProgressDistance = NearestSampleDistance(*path);
  _ProgressPoint = path->GetRoutePoint(_ProgressDistance);
}

float PositioningAIControl::NearestSampleDistance(const Torvan::AIPath& path) const {
  const glm::vec3 here = DriverPosition();
  const float length = path.Length();
  float best = 0;
  float bestSquared = std::numeric_limits<float>::max();
  // The last sample may lie up to half a step past the end, as the loop stops only once it is reached.
  for (int i = 0;; ++i) {
    const float dist = static_cast<float>(i) * SampleStep;
    const glm::vec3 delta = path.GetRoutePoint(dist).Position - here;
    const float squared = glm::dot(delta, delta);
    // The strict comparison keeps the earlier sample when two are equally near.
    if (squared < bestSquared) {
      bestSquared = squared;
      best = dist;
    }
    if (dist >= length) break;
  }
  return best;
}

bool PositioningAIControl::Finished() const {
  const Torvan::AIPath* path = AIPath.Get();
  return path && !path->LoopedPath && _ProgressDistance >= path->Length();
}

glm::vec3 PositioningAIControl::DriverPosition() const { return GetTransform().Position(); }

void PositioningAIControl::ProgressUpdate() {
  const Torvan::AIPath* path = AIPath.Get();
  if (!path) return;
  const float speed = Car() ? Car()->CurrentSpeed() : 0.0f;
  // At 30 m/s and a 0.02 s step this is 0.6 m; at 10 m/s the 0.5 m minimum applies, which also
  // keeps a standing car's loop advancing.
  const float step = std::max(speed * GetScene().GetRuntime().GetTime().FixedDeltaTime, SampleStep);
  const glm::vec3 here = DriverPosition();
  const float limit = _ProgressDistance + std::max(path->Length(), SampleStep);
  // A negative dot product means the point lies behind the car, measured along the route's
  // direction there.
  while (glm::dot(_ProgressPoint.Direction, _ProgressPoint.Position - here) < 0 && _ProgressDistance < limit) {
    _ProgressDistance += step;
    _ProgressPoint = path->GetRoutePoint(_ProgressDistance);
  }
  // The limit is 0 until the first update, so drivers must run this before they use SpeedLimit.
  _SpeedLimit = _ProgressPoint.SpeedLimit;
}

}  // namespace Torvan
