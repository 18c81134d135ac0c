/*
 * Changes single coordinates of a node and tests ancestry. Each public setter passes its own name
 * and an axis index (0 for x, 1 for y, 2 for z) to SetGlobal or SetLocal. Those check the value
 * with Accepts, then read the position, replace one component and write the whole vector back.
 */
#include "common/TransformExtensions.h"

#include <cmath>

#include "Engine/Core/Log.h"

namespace Torvan::TransformExtensions {

namespace {

// A NaN or infinite coordinate would spread through every child's world pose.
bool Accepts(const Engine::Transform& transform, const char* operation, float value) {
  // The setter's name goes into the log line, so the message shows which call was refused.
  if (std::isfinite(value)) return true;
  Engine::Log::Error("{}: object \"{}\": coordinate {} is not finite", operation, transform.GetSceneObject().Name,
                     value);
  return false;
}

void SetGlobal(Engine::Transform& transform, const char* operation, int axis, float value) {
  if (!Accepts(transform, operation, value)) return;
  glm::vec3 position = transform.Position();
  position[axis] = value;
  transform.SetPosition(position);
}

// Works relative to the parent: axis 1 with value 5 turns a local (1, 2, 3) into (1, 5, 3).
void SetLocal(Engine::Transform& transform, const char* operation, int axis, float value) {
  if (!Accepts(transform, operation, value)) return;
  glm::vec3 position = transform.LocalPosition();
  position[axis] = value;
  transform.SetLocalPosition(position);
}

}  // namespace

void SetGlobalX(Engine::Transform& transform, float x) { SetGlobal(transform, "SetGlobalX", 0, x); }
void SetGlobalY(Engine::Transform& transform, float y) { SetGlobal(transform, "SetGlobalY", 1, y); }
void SetGlobalZ(Engine::Transform& transform, float z) { SetGlobal(transform, "SetGlobalZ", 2, z); }
void SetLocalX(Engine::Transform& transform, float x) { SetLocal(transform, "SetLocalX", 0, x); }
void SetLocalY(Engine::Transform& transform, float y) { SetLocal(transform, "SetLocalY", 1, y); }
void SetLocalZ(Engine::Transform& transform, float z) { SetLocal(transform, "SetLocalZ", 2, z); }

bool CheckParent(const Engine::Transform& tr, const Engine::Transform* parent) {
  if (!parent) return false;
  // Climbs one parent link at a time and compares addresses, so the cost grows with the node's
  // depth.
  for (const Engine::Transform* t = tr.Parent(); t; t = t->Parent()) {
    if (t == parent) return true;
  }
  return false;
}

}  // namespace Torvan::TransformExtensions
