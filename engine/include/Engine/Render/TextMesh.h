#pragma once
// A line of text drawn in the world.

#include <string>

#include <glm/vec4.hpp>

#include "Engine/Scene/Component.h"

namespace Engine {

/// Drawn at its object's pose: it reads along the object's +x with +y up, seen from its -z
/// side. Submitted for drawing every frame while enabled, headless too.
class TextMesh final : public Component {
 public:
  std::string Text;    ///< one line, ASCII
  float Size = 1;      ///< m, height of the line, > 0
  glm::vec4 Color{1};  ///< RGBA 0..1; alpha 0 is invisible

  void Reflect(FieldVisitor& visitor) override;
  void OnAfterUpdate() override;
};

}  // namespace Engine
