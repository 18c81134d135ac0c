#pragma once
// Sets the centre of mass of the rigid body on its object, on the first frame.

#include <glm/vec3.hpp>

#include "Engine/Scene/Component.h"

namespace Torvan {

/// For bodies that are not vehicles (trailer parts, props): without a Rigidbody on its object it
/// logs "[<object>.SetCOMRB] Without Rigidbody" and removes itself.
class SetCOMRB : public Engine::Component {
 public:
  /// m, the centre of mass in the object's local space.
  glm::vec3 ComPos{0};

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
};

}  // namespace Torvan
