/*
 * Hashes the id, pose and velocities of the rigid bodies bit for bit, so the result depends on the
 * order of the states and on the smallest float difference.
 */
#include "Engine/Core/Hash.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "PhysicsInternals.h"

namespace Engine {

namespace {

void Mix(Fnv1a& hash, const btVector3& v) {
  // btVector3 carries a fourth, unused float, so only the three real components are copied out and
  // hashed.
  const float values[3] = {v.x(), v.y(), v.z()};
  hash.Mix(values, sizeof values);
}

}  // namespace

std::uint64_t PhysicsWorld::StateHash() const {
  Fnv1a hash;
  for (const auto& state : _Internals->States) {  // kept in creation order
    const btRigidBody* body = state->RigidBody();
    if (!body) continue;
    hash.Mix(&state->Id, sizeof state->Id);
    const btTransform& pose = body->getWorldTransform();
    Mix(hash, pose.getOrigin());
    const btQuaternion q = pose.getRotation();
    const float rotation[4] = {q.x(), q.y(), q.z(), q.w()};
    hash.Mix(rotation, sizeof rotation);
    Mix(hash, body->getLinearVelocity());
    Mix(hash, body->getAngularVelocity());
  }
  return hash.Value();
}

}  // namespace Engine
