/*
 * Registers AdCard as a component type under the name "AdCard".
 */
#include "Engine/Platform/AdCard.h"
#include "Engine/Reflect/TypeRegistry.h"

namespace Engine {

void RegisterPlatformTypes() { TypeRegistry::Instance().RegisterComponent<AdCard>("AdCard"); }

}  // namespace Engine
