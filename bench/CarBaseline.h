#pragma once
// The cars' benchmark layout and a baseline of the same cars on Bullet's own raycast vehicle: the
// chassis compound, mass, inertia and wheel places read from a car template built by the engine,
// driven through the same throttle, weave and brake cycle in a bare dynamics world.

#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/vec3.hpp>

#include "BareWorld.h"
#include "Engine/Runtime.h"

namespace TorvanBench {

/// Where car `index` of a fleet of `count` starts: rows of ⌈√count⌉ cars, 10 m apart across and
/// 12 m along, on ground tiles that hold 225 of them for the length of a run.
glm::vec3 CarStart(int index, int count);
/// The ground: 100 m tiles (one huge box would cost ray precision), their centres at y = −0.5.
std::vector<glm::vec3> GroundTiles();
constexpr float GroundTileSize = 100;

/// Throttle for 3 s, brake for 2 s, weaving all the while, over and over.
struct DriveCycle {
  float Throttle = 0;  ///< 0..1
  float Brake = 0;     ///< 0..1
  float Steer = 0;     ///< −1..1
  static DriveCycle At(float seconds);
};

/// `count` copies of `templatePath` on btRaycastVehicle, stepped with `bulletSubsteps` Bullet
/// sub-steps per fixed step (the vehicles update in every sub-step, as Bullet runs them).
class RaycastCarFleet {
 public:
  RaycastCarFleet(int count, const std::string& templatePath, int bulletSubsteps);
  ~RaycastCarFleet();
  void Step();
  static constexpr float Dt = 0.02f;

 private:
  struct Car;
  void ReadCar(const std::string& templatePath);
  void Control();
  std::unique_ptr<Engine::Runtime> _Source;  // owns the chassis shape both fleets are built from
  btCollisionShape* _ChassisShape = nullptr;
  float _Mass = 0;
  btVector3 _Inertia{0, 0, 0};
  btVector3 _ComOffset{0, 0, 0};  // centre of mass above the car object's origin
  struct WheelPlace {
    btVector3 Connection;  // top of the suspension, centre-of-mass space
    float Radius, Travel, Spring, Damper;
    bool Front;  // steered; the rear ones drive
  };
  std::vector<WheelPlace> _Wheels;
  int _Substeps = 1;
  int _Steps = 0;
  BareWorld _Bare;
  btDiscreteDynamicsWorld& _World = _Bare.World;
  btDefaultVehicleRaycaster _Raycaster{&_World};
  btBoxShape _TileShape{btVector3(GroundTileSize / 2, 0.5f, GroundTileSize / 2)};
  std::vector<std::unique_ptr<btRigidBody>> _Tiles;
  std::vector<std::unique_ptr<btRigidBody>> _Bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> _Vehicles;
};

}  // namespace TorvanBench
