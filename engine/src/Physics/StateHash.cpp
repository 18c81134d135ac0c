#include <cstring>

#include "Engine/Physics/PhysicsWorld.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

// FNV-1a over raw bytes: the point is bit-exact comparison, not distribution.
void Mix(std::uint64_t& hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
}

void Mix(std::uint64_t& hash, const btVector3& v) {
  const float values[3] = {v.x(), v.y(), v.z()};
  Mix(hash, values, sizeof values);
}

}  // namespace

std::uint64_t PhysicsWorld::StateHash() const {
  std::uint64_t hash = 14695981039346656037ull;
  for (const auto& state : _Internals->States) {  // kept in creation order
    const btRigidBody* body = state->RigidBody();
    if (!body) continue;
    Mix(hash, &state->Id, sizeof state->Id);
    const btTransform& pose = body->getWorldTransform();
    Mix(hash, pose.getOrigin());
    const btQuaternion q = pose.getRotation();
    const float rotation[4] = {q.x(), q.y(), q.z(), q.w()};
    Mix(hash, rotation, sizeof rotation);
    Mix(hash, body->getLinearVelocity());
    Mix(hash, body->getAngularVelocity());
  }
  return hash;
}

}  // namespace Engine
