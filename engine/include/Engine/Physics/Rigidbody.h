#pragma once
// A dynamic or kinematic body; its colliders are those of its subtree (not under another body).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"

class btRigidBody;

namespace Engine {

class PhysicsWorld;
struct BodyState;
template <class T>
struct Registry;

enum class ForceMode {
  Force,           ///< N, applied over the step
  Acceleration,    ///< m/s², mass ignored
  Impulse,         ///< N·s, at once
  VelocityChange,  ///< m/s, at once, mass ignored
};

/// Every setter refuses non-finite input with one error line; nothing here throws.
class Rigidbody final : public Component {
 public:
  float Mass = 1;            ///< kg, above 0
  float Drag = 0;            ///< 1/s; velocity loses Drag × step of itself per step
  float AngularDrag = 0.05f; ///< 1/s, as Drag for the spin
  bool UseGravity = true;
  bool IsKinematic = false;  ///< moved by MovePosition/MoveRotation or its transform; pushes others

  void Reflect(FieldVisitor& visitor) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  glm::vec3 Velocity() const;                  ///< m/s, world
  void SetVelocity(const glm::vec3& velocity);
  glm::vec3 AngularVelocity() const;           ///< rad/s, world
  void SetAngularVelocity(const glm::vec3& angularVelocity);
  /// Velocity of the body's material at a world point.
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

  void SetMass(float mass);
  /// Local centre of mass; cheap enough to set every step.
  glm::vec3 CenterOfMass() const;
  void SetCenterOfMass(const glm::vec3& local);
  /// Goes back to the centre computed from the colliders.
  void ResetCenterOfMass();
  glm::vec3 WorldCenterOfMass() const;
  /// Diagonal inertia about the centre of mass, kg·m², from the colliders.
  glm::vec3 InertiaTensor() const;

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);

  /// Pose of the body's object (not of its centre of mass).
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  /// Teleports (velocities stay).
  void SetPosition(const glm::vec3& position);
  void SetRotation(const glm::quat& rotation);
  /// Kinematic bodies: reaches the pose over the next step, pushing what is in the way.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  /// The Bullet body, or nullptr while the component is not active.
  btRigidBody* Native() const;

 private:
  friend class PhysicsWorld;
  template <class T>
  friend struct Registry;
  PhysicsWorld* World() const;
  /// The Bullet body, building it first when registrations are pending; nullptr when inactive.
  btRigidBody* Built() const;
  bool Finite(const glm::vec3& v, const char* what) const;
  void ApplyMassProperties();
  /// Mass, inertia and continuous-collision sizes from the current compound; leaves sleep alone.
  void ApplyInertia();

  glm::vec3 _CenterOfMass{0};
  bool _CenterOfMassSet = false;  // an explicit centre replaces the one from the colliders
  bool _LeftOut = false;          // enabled past the scene's body limit: neither it nor its colliders simulate
  std::size_t _Slot = 0;          // in the world's registry while registered
  BodyState* _State = nullptr;    // owned by the physics world
};

}  // namespace Engine
