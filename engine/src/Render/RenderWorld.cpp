#include "Engine/Render/RenderWorld.h"

namespace Engine {

RenderWorld::RenderWorld(Runtime& runtime) : _Runtime(runtime) {}
RenderWorld::~RenderWorld() = default;
void RenderWorld::Present() {}

}  // namespace Engine
