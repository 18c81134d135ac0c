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
/// switched on with it join the world only then). Until a body's colliders are clear of all those
/// of Carrier and of the bodies below Carrier (a car's hanging panels), it collides with none of
/// them, so a body placed inside the carrier's shape passes out of it the way it moves. Without
/// Carrier: one error line, and nothing is done.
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
  /// Pairs of a released body and a carrier body still passing through each other.
  std::size_t PassingCount() const { return _Passes.size(); }

 private:
  struct Handover {
    Engine::Handle<Engine::Rigidbody> Body;
    glm::vec3 Velocity{0};  // m/s, world
  };
  struct Pass {
    Engine::Handle<Engine::Rigidbody> Body;
    Engine::Handle<Engine::Rigidbody> Other;  // of the carrier
    /// A joint that holds nothing: it only keeps the two from colliding.
    Engine::Handle<Engine::ConfigurableJoint> Joint;
  };
  /// The carrier and the bodies below it that are not below this object.
  std::vector<Engine::Rigidbody*> CarrierBodies(Engine::Rigidbody& carrier) const;
  void EndPass(Pass& pass) const;

  std::vector<Handover> _Handovers;  // handed over at the next step
  std::vector<Pass> _Passes;
  glm::vec3 _AngularVelocity{0};  // rad/s, world
};

}  // namespace Torvan
