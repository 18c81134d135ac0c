#pragma once

namespace Engine {

/// Registers the engine's own component and asset types for data files; safe to call again.
void RegisterEngineTypes();

}  // namespace Engine
