#include "Engine/Physics/PhysicsWorld.h"

namespace Engine {

PhysicsWorld::PhysicsWorld(Runtime& runtime) : _Runtime(runtime) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::FixedStep(float /*dt*/) {}
void PhysicsWorld::DeliverReports() {}

}  // namespace Engine
