#pragma once
// A dynamics world of Bullet's own, none of the engine's: the baselines' world.

#include <btBulletDynamicsCommon.h>

namespace TorvanBench {

struct BareWorld {
  btDefaultCollisionConfiguration Configuration;
  btCollisionDispatcher Dispatcher{&Configuration};
  btDbvtBroadphase Broadphase;
  btSequentialImpulseConstraintSolver Solver;
  btDiscreteDynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};
};

}  // namespace TorvanBench
