#pragma once
// Lets an object switched on inside a moving body leave it: a ragdoll driver that must fly on
// when the car stops, not drop where it sat or be squeezed out through the roof.

#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Engine {
class ConfigurableJoint;
class Rigidbody;
}  // namespace Engine

namespace Torvan {

/// Each time it is enabled, every active Rigidbody on its object and below takes the velocity
/// Carrier has at that body's position, and Carrier's spin, in the next physics step (bodies
/// switched on with it join the world only then). Until a body's colliders are clear of
/// Carrier's, the two do not collide, so a body placed inside the carrier's shape passes out of
/// it the way it moves. Without Carrier: one error line, and nothing is done.
class ReleaseFromBodyOnEnable : public Engine::Component {
 public:
  // ---- authored ----
  /// The body left (the car).
  Engine::Handle<Engine::Rigidbody> Carrier;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPhysicsStep() override;

  // ---- run-time state ----
  /// Bodies still passing through the carrier.
  std::size_t PassingCount() const { return _Passing.size(); }

 private:
  struct Release {
    Engine::Handle<Engine::Rigidbody> Body;
    glm::vec3 Velocity{0};  // m/s, world, handed over at the next step
    /// A joint that holds nothing: it only keeps the body and the carrier from colliding.
    Engine::Handle<Engine::ConfigurableJoint> PassThrough;
  };
  /// Whether any collider of `body` overlaps any collider of the carrier.
  bool Overlaps(const Engine::Rigidbody& body, const Engine::Rigidbody& carrier) const;
  void EndPassThrough(Release& release) const;

  std::vector<Release> _Passing;
  glm::vec3 _AngularVelocity{0};  // rad/s, world
  bool _Handover = false;         // velocities still to be handed over
};

}  // namespace Torvan
