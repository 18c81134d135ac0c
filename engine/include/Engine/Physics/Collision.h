#pragma once
// What the physics world reports after each step.

#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Scene/Handle.h"

namespace Engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
  glm::vec3 Point{0};       ///< world, on the other collider's surface
  glm::vec3 Normal{0};      ///< world, pointing from the other collider towards this one
  float Separation = 0;     ///< m, negative when penetrating
  Handle<Collider> ThisCollider;
  Handle<Collider> OtherCollider;
};

/// One pair of bodies in contact, as seen from the receiving side.
struct Collision {
  std::vector<ContactPoint> Contacts;
  /// m/s, other's velocity minus this one's at the first contact, as the step began: the
  /// approach, not what the solver left of it
  glm::vec3 RelativeVelocity{0};
  glm::vec3 Impulse{0};           ///< N·s, total applied this step, pushing this side
  Handle<Collider> OtherCollider;
  Handle<Rigidbody> OtherRigidbody;  ///< absent for static colliders
  Handle<SceneObject> OtherObject;
};

struct RaycastHit {
  glm::vec3 Point{0};
  glm::vec3 Normal{0};
  float Distance = 0;  ///< m from the ray origin
  Handle<Collider> HitCollider;
  Handle<Rigidbody> HitRigidbody;
  int TriangleIndex = -1;  ///< for mesh colliders
};

}  // namespace Engine
