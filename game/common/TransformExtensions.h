#pragma once
// Single-coordinate setters and ancestor queries for scene nodes.

#include <cstddef>
#include <vector>

#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace Torvan::TransformExtensions {

// Each replaces one coordinate and keeps the other two. A non-finite coordinate is refused
// with one error line and the node stays where it is.

/// World position x, in metres.
void SetGlobalX(Engine::Transform& transform, float x);
/// World position y, in metres.
void SetGlobalY(Engine::Transform& transform, float y);
/// World position z, in metres.
void SetGlobalZ(Engine::Transform& transform, float z);
/// Position relative to the parent, x.
void SetLocalX(Engine::Transform& transform, float x);
/// Position relative to the parent, y.
void SetLocalY(Engine::Transform& transform, float y);
/// Position relative to the parent, z.
void SetLocalZ(Engine::Transform& transform, float z);

// UI elements: any type with a glm::vec2 `AnchoredPosition` (x, y) or a glm::vec3
// `AnchoredPosition3D` (z) member.

/// Replaces x of the two-dimensional anchored position.
template <class Rect>
void SetAnchoredX(Rect& transform, float x) {
  transform.AnchoredPosition.x = x;
}
/// Replaces y of the two-dimensional anchored position.
template <class Rect>
void SetAnchoredY(Rect& transform, float y) {
  transform.AnchoredPosition.y = y;
}
/// Replaces z of the three-dimensional anchored position.
template <class Rect>
void SetAnchoredZ(Rect& transform, float z) {
  transform.AnchoredPosition3D.z = z;
}

/// True when `parent` is a strict ancestor of `tr` (its parent, grandparent, ...); false for
/// `tr` itself, for a null `parent` and when the root is reached first.
bool CheckParent(const Engine::Transform& tr, const Engine::Transform* parent);

/// The T of the highest strict ancestor of `tr` that carries one (activity is ignored);
/// nullptr when no ancestor does. `tr`'s own T is never returned.
template <class T>
T* GetTopmostParentComponent(const Engine::Transform& tr) {
  T* topmost = nullptr;
  for (const Engine::Transform* t = tr.Parent(); t; t = t->Parent()) {
    if (T* found = t->GetSceneObject().GetComponent<T>()) topmost = found;
  }
  return topmost;
}

/// The element at `index`, or nullptr when `index` is outside the array.
template <class T>
const T* GetSafe(const std::vector<T>& array, std::ptrdiff_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return nullptr;
  return &array[static_cast<std::size_t>(index)];
}

}  // namespace Torvan::TransformExtensions
