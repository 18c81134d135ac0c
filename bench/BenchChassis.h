#pragma once
// The benchmark's fleet of four-wheel test chassis driving straight on flat ground, built twice:
// on the engine's wheel colliders and on Bullet's own raycast vehicle in a bare dynamics world,
// with the same masses, suspension and tyre grip.

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "BareWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Runtime.h"

namespace TorvanBench {

/// What both fleets share.
struct ChassisSetup {
  float Mass = 1200;                   ///< kg
  btVector3 HalfSize{0.9f, 0.25f, 2};  ///< m, box half extents
  btVector3 Corner{0.8f, -0.1f, 1.4f}; ///< m, local top of the front-right suspension
  float WheelRadius = 0.34f;           ///< m
  float Travel = 0.3f;                 ///< m
  float Spring = 35000;                ///< N/m
  float Damper = 4500;                 ///< N·s/m
  float Grip = 1;                      ///< friction × load
  float CruiseSpeed = 10;              ///< m/s, held by a simple speed controller
};

/// The flat ground both fleets drive on: one box, or a triangle mesh of 2 m squares.
enum class Ground { Box, Mesh };

/// Lays out `count` chassis in rows and keeps them driving straight within the ground.
class Fleet {
 public:
  virtual ~Fleet() = default;
  /// One fixed step of `dt`: speed control, then the world's step.
  virtual void Step() = 0;
  /// Every wheel's own work once (rays, suspension, tyres), without stepping the world.
  virtual void StepWheelsOnly() = 0;
  static constexpr float Dt = 0.02f;

 protected:
  /// Rows of ⌈√count⌉ chassis, 5 m apart across and 10 m along.
  static btVector3 StartPosition(int index, int count);
  /// The mesh ground's corners and triangles (three indices each), on y = 0.
  static void GroundGrid(std::vector<btVector3>& vertices, std::vector<int>& triangles);
  /// Motor torque per wheel, N·m, for the speed now.
  static float CruiseTorque(const ChassisSetup& setup, float speed);
  static constexpr float GroundHalfSize = 110;  // m; small enough for Bullet's own box ray test to stay close
  static constexpr float WrapAt = 90;           // m; a chassis this far forward goes back 180 m
};

class WheelColliderFleet final : public Fleet {
 public:
  /// `bulletSubsteps` as in PhysicsSettings::Substeps.
  WheelColliderFleet(int count, int bulletSubsteps, Ground ground = Ground::Box, const ChassisSetup& setup = {});
  void Step() override;
  void StepWheelsOnly() override;
  std::vector<Engine::WheelCollider*>& Wheels() { return _Wheels; }
  Engine::Runtime& Runtime() { return *_Runtime; }

 private:
  void Control();
  void AddGround(Ground ground);
  ChassisSetup _Setup;
  std::unique_ptr<Engine::Runtime> _Runtime;
  std::vector<Engine::Rigidbody*> _Bodies;
  std::vector<Engine::WheelCollider*> _Wheels;
};

class RaycastVehicleFleet final : public Fleet {
 public:
  RaycastVehicleFleet(int count, Ground ground = Ground::Box, const ChassisSetup& setup = {});
  ~RaycastVehicleFleet() override;
  void Step() override;
  void StepWheelsOnly() override;

 private:
  void Control();
  ChassisSetup _Setup;
  BareWorld _Bare;
  btDiscreteDynamicsWorld& _World = _Bare.World;
  btDefaultVehicleRaycaster _Raycaster{&_World};
  btBoxShape _ChassisShape;
  std::unique_ptr<btTriangleMesh> _GroundMesh;
  std::unique_ptr<btCollisionShape> _GroundShape;
  std::unique_ptr<btRigidBody> _Ground;
  std::vector<std::unique_ptr<btRigidBody>> _Bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> _Vehicles;
};

}  // namespace TorvanBench
