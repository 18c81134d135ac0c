#pragma once
// Drives a physics body back and forth between two points: a moving barrier or platform.

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Engine {
class Rigidbody;
}

namespace Torvan {

/// On the first frame the end points are fixed in world space and the body is moved to the
/// start; every physics step it then travels at Speed towards the current end point, turning
/// back in the step that finds it arrived (no pause at the ends). Equal end points keep it still.
///
/// Without a Rigidbody on its object, or with a non-finite field, it logs one error line and
/// switches itself off.
class MoveRB : public Engine::Component {
 public:
  // ---- authored ----
  /// m, first end point: in the parent's space when the object has a parent, else world.
  glm::vec3 StartPosition{0};
  /// m, second end point, in the same space.
  glm::vec3 EndPosition{0};
  /// m/s, travel speed; finite.
  float Speed = 10;
  /// Move through the body's kinematic move (pushing what is in the way) instead of setting its
  /// position directly.
  bool UseRBMovePosition = false;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Fixes the end points and puts the body at the start.
  void OnStart() override;
  /// One move towards the current end point.
  void OnPhysicsStep() override;

  // ---- run-time state ----
  /// m, world, fixed on the first frame.
  const glm::vec3& GlobalStartPosition() const { return _GlobalStartPosition; }
  const glm::vec3& GlobalEndPosition() const { return _GlobalEndPosition; }
  /// m, world, the end point now travelled to.
  const glm::vec3& TargetPosition() const { return _TargetPosition; }
  /// The body on the same object; absent before the first frame.
  Engine::Rigidbody* RB() const { return _RB.Get(); }

 private:
  bool FieldsAreFinite() const;

  glm::vec3 _GlobalStartPosition{0};
  glm::vec3 _GlobalEndPosition{0};
  glm::vec3 _TargetPosition{0};
  Engine::Handle<Engine::Rigidbody> _RB;
};

}  // namespace Torvan
