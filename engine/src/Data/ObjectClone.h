#pragma once
// Copies object trees inside the engine, through each component's Reflect.

namespace Engine {
class Scene;
class SceneObject;
class Transform;
}  // namespace Engine

namespace Engine::Data {

/// Copies `original`'s tree into `target` under `parent` (the world when null): every object
/// with its name, tag, layer, active flag and local pose, every registered component with its
/// enabled flag and authored fields. References into the tree point at the copies, others keep
/// their targets; run-time state starts at its defaults. A component of an unregistered type is
/// left out with an error line. Nothing runs here: call while `target` is loading (an
/// ObjectReader), whose Finish runs the copies' creation.
SceneObject* CloneTree(const SceneObject& original, Scene& target, Transform* parent);

}  // namespace Engine::Data
