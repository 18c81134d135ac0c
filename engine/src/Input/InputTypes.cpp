/*
 * Registers InputBindings with the type registry as a named asset type.
 */
#include "Engine/Input/InputBindings.h"
#include "Engine/Reflect/TypeRegistry.h"

namespace Engine {

void RegisterInputTypes() { TypeRegistry::Instance().RegisterAsset<InputBindings>("InputBindings"); }

}  // namespace Engine
