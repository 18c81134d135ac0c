#pragma once
// Scene-object conveniences.

#include <cstdint>

namespace Engine {
class Component;
class SceneObject;
}  // namespace Engine

namespace Torvan::OtherExtentions {

/// Activates or deactivates the scene object that carries `obj`.
void SetActive(Engine::Component& obj, bool value);

/// Sets the physics layer of `obj` and then, depth first in child order, of every descendant.
/// A layer outside 0..31: one error line and no object changes.
void SetLayerRecursively(Engine::SceneObject& obj, std::int32_t layer);

}  // namespace Torvan::OtherExtentions
