#pragma once
// Rigid-body simulation on Bullet.

#include "Engine/Runtime.h"

namespace Engine {

class PhysicsWorld final : public System {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;
  void FixedStep(float dt) override;
  void DeliverReports() override;

 private:
  Runtime& _Runtime;
};

}  // namespace Engine
