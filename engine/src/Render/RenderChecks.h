#pragma once
// Range checks shared by the render assets and components (the engine-wide ones, under the name
// the render code uses).

#include <string>

#include <glm/vec4.hpp>

#include "Engine/Core/RangeChecks.h"

namespace Engine {
namespace RenderChecks = RangeChecks;

namespace RenderColorChecks {

/// Clamps each channel into 0..1, naming it `name.r` and so on in `issues`.
inline void ClampColor(glm::vec4& color, const char* name, std::string& issues) {
  static constexpr const char* Channels[] = {".r", ".g", ".b", ".a"};
  for (int i = 0; i < 4; ++i) {
    const std::string field = std::string(name) + Channels[i];
    color[i] = RenderChecks::Clamped(color[i], 0.0f, 1.0f, field.c_str(), issues);
  }
}

}  // namespace RenderColorChecks
}  // namespace Engine
