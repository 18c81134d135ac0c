#pragma once
// Range checks shared by the render assets and components (the engine-wide ones, under the name
// the render code uses).

#include "Engine/Core/RangeChecks.h"

namespace Engine {
namespace RenderChecks = RangeChecks;
}  // namespace Engine
