#pragma once
// A four-wheel test chassis on wheel colliders and the grounds it is driven on, built in code.

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "SceneFixture.h"

namespace TorvanTest {

/// The chassis as built: a box body, wheels hanging at its corners.
struct ChassisSetup {
  float Mass = 1200;                  ///< kg
  glm::vec3 BodySize{1.8f, 0.5f, 4};  ///< m, width × height × length
  float WheelRadius = 0.34f;          ///< m
  glm::vec3 Corner{0.8f, -0.1f, 1.4f};  ///< m, local top of the front-right suspension
};

struct Chassis {
  Engine::Rigidbody* Body = nullptr;
  std::array<Engine::WheelCollider*, 4> Wheels{};  ///< front left, front right, rear left, rear right

  void SetMotorTorque(float torque) const;  ///< N·m on every wheel
  void SetBrakeTorque(float torque) const;  ///< N·m on every wheel
  glm::vec3 Position() const { return Body->Position(); }
  glm::vec3 Forward() const;
  float ForwardSpeed() const;               ///< m/s along the body's forward axis
  bool AllGrounded() const;
};

class ChassisTest : public SceneTest {
 protected:
  /// A chassis at `position` (its body centre) turned by `rotation`.
  Chassis SpawnChassis(const glm::vec3& position, const glm::quat& rotation = {1, 0, 0, 0},
                       const ChassisSetup& setup = {});
  /// A static box whose top face is the plane through `top` with normal rotation × up.
  void AddBoxGround(const glm::vec3& top, const glm::quat& rotation, const glm::vec3& size);
  /// A static flat triangle mesh at height 0 of `cells` × `cells` squares, each `cell` metres,
  /// centred on `centre` and turned `yawDegrees` about up so a straight drive crosses its edges
  /// at a slant.
  void AddTriangleGround(const glm::vec3& centre, int cells, float cell, float yawDegrees);
  /// Runs fixed steps only.
  void Step(int steps);
  void StepSeconds(float seconds);
  float Dt() const { return _Runtime->GetTime().FixedDeltaTime; }
};

}  // namespace TorvanTest
