/*
 * Lays out the bench cars and ground, and drives a fleet of btRaycastVehicle cars in a bare Bullet
 * world. ReadCar first builds one car in an engine runtime and takes its shape, mass and wheel
 * data; the constructor then makes tiles, bodies and vehicles from these. Each Step derives the
 * inputs from the step counter before advancing the world, so runs repeat the same drive.
 */
#include "CarBaseline.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "Engine/Data/Asset.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/WheelCollider.h"
#include "Engine/Scene/SceneObject.h"
#include "vehicles/GroundDetection.h"

namespace TorvanBench {

// Columns are centred on x = 0: 225 cars give 15 columns from x = -70 to 70 and rows from z = -60
// to 108. A count of 0 would divide by zero.
glm::vec3 CarStart(int index, int count) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float left = -5.0f * static_cast<float>(columns - 1);
  return {left + 10.0f * static_cast<float>(index % columns), 0.3f, -60.0f + 12.0f * static_cast<float>(index / columns)};
}

// Twelve tiles, three across and four along, which together cover x from -150 to 150 and z from
// -150 to 250.
std::vector<glm::vec3> GroundTiles() {
  std::vector<glm::vec3> tiles;
  for (int x = -1; x <= 1; ++x) {
    for (int z = -1; z <= 2; ++z) tiles.emplace_back(GroundTileSize * x, -0.5f, GroundTileSize * z);
  }
  return tiles;
}

// At 6.5 s, t is 1.5: full throttle with steer -0.3. From t = 3 the car brakes with the wheels
// straight, as Steer keeps its default 0.
DriveCycle DriveCycle::At(float seconds) {
  const float t = std::fmod(seconds, 5.0f);
  DriveCycle cycle;
  if (t < 3) {
    cycle.Throttle = 1;
    cycle.Steer = t >= 1 && t < 2 ? -0.3f : 0.3f;
  } else {
    cycle.Brake = 1;
  }
  return cycle;
}

namespace {

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

constexpr float EngineForce = 5000;  // N per driven wheel: a sports car's first gear at full throttle
constexpr float BrakeForce = 1500;   // Bullet's brake is a velocity-dependent impulse cap
constexpr float MaxSteer = 0.52f;    // rad, 30°

}  // namespace

RaycastCarFleet::RaycastCarFleet(int count, const std::string& templatePath, int bulletSubsteps)
    : _Substeps(bulletSubsteps) {
  // Must come first: the bodies and wheels below use the shape, mass, inertia and offsets it fills
  // in.
  ReadCar(templatePath);
  _World.setGravity({0, -9.81f, 0});
  for (const glm::vec3& centre : GroundTiles()) {
    // Mass 0 makes the tile a static body in Bullet.
    auto tile = std::make_unique<btRigidBody>(0, nullptr, &_TileShape);
    tile->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    _World.addRigidBody(tile.get());
    _Tiles.push_back(std::move(tile));
  }
  btRaycastVehicle::btVehicleTuning tuning;
  for (int i = 0; i < count; ++i) {
    auto body = std::make_unique<btRigidBody>(_Mass, nullptr, _ChassisShape, _Inertia);
    // Bullet places a body by its centre of mass, so the offset from the car's origin is added to
    // the start position.
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(CarStart(i, count)) + _ComOffset));
    // Keeps Bullet from putting a resting car to sleep, which would drop it out of the measured
    // work.
    body->setActivationState(DISABLE_DEACTIVATION);
    _World.addRigidBody(body.get());
    auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &_Raycaster);
    vehicle->setCoordinateSystem(0, 1, 2);
    for (std::size_t w = 0; w < _Wheels.size(); ++w) {
      const WheelPlace& place = _Wheels[w];
      // The one tuning object is refilled for each wheel; addWheel copies its values into the new
      // wheel.
      tuning.m_suspensionStiffness = place.Spring / _Mass;  // Bullet's suspension works per kilogram
      tuning.m_suspensionCompression = place.Damper / _Mass;
      tuning.m_suspensionDamping = place.Damper / _Mass;
      tuning.m_maxSuspensionTravelCm = place.Travel * 50;  // either side of the spring's natural length
      tuning.m_maxSuspensionForce = 1e6f;
      // The natural length is half the travel: a travel of 0.2 m gives 0.1 m with 10 cm either
      // way, so the suspension spans 0 to 0.2 m.
      btWheelInfo& wheel = vehicle->addWheel(place.Connection, {0, -1, 0}, {-1, 0, 0}, place.Travel * 0.5f,
                                             place.Radius, tuning, place.Front);
      wheel.m_rollInfluence = 1;  // side grip at the contact, as the wheel colliders push
    }
    _World.addAction(vehicle.get());
    _Bodies.push_back(std::move(body));
    _Vehicles.push_back(std::move(vehicle));
  }
  // These steps go through Control and advance _Steps, so the caller's first Step is already 1 s
  // into the drive cycle.
  for (int i = 0; i < 50; ++i) Step();  // settled on their wheels
}

// The world holds raw pointers and, being declared earlier, outlives the vehicles, bodies and
// tiles, so they are taken out of it before their owners free them.
RaycastCarFleet::~RaycastCarFleet() {
  for (auto& vehicle : _Vehicles) _World.removeAction(vehicle.get());
  for (auto& body : _Bodies) _World.removeRigidBody(body.get());
  for (auto& tile : _Tiles) _World.removeRigidBody(tile.get());
}

void RaycastCarFleet::ReadCar(const std::string& templatePath) {
  Engine::RuntimeSettings settings;
  settings.ContentRoot = TORVAN_CONTENT_DIR;
  _Source = std::make_unique<Engine::Runtime>(settings);
  _Source->GetScene().CreateObject("Ground detection").AddComponent<Torvan::GroundDetection>();
  auto* car = _Source->Assets().Load<Engine::Template>(templatePath);
  // With the car at the origin and unrotated, world positions read below are also offsets from the
  // car's own origin.
  Engine::SceneObject* object = _Source->GetScene().Instantiate(*car->Root(), glm::vec3(0), glm::quat(1, 0, 0, 0));
  _Source->Physics().Flush();
  btRigidBody& body = *object->GetComponent<Engine::Rigidbody>()->Native();
  _ChassisShape = body.getCollisionShape();
  // Bullet stores inverses, so mass and inertia are turned back; this needs a dynamic body, as a
  // static one has inverse mass 0.
  _Mass = 1 / body.getInvMass();
  const btVector3 inverse = body.getInvInertiaDiagLocal();
  _Inertia = {1 / inverse.x(), 1 / inverse.y(), 1 / inverse.z()};
  _ComOffset = body.getCenterOfMassPosition();
  for (const Engine::WheelCollider* wheel : object->GetComponentsInChildren<Engine::WheelCollider>()) {
    const glm::vec3 top(wheel->GetTransform().LocalToWorld() * glm::vec4(wheel->Center, 1));
    const btVector3 connection = ToBt(top) - _ComOffset;
    // A wheel ahead of the centre of mass along z counts as front, which decides whether Control
    // steers or drives it.
    _Wheels.push_back({connection, wheel->Radius, wheel->SuspensionDistance, wheel->Suspension.Spring,
                       wheel->Suspension.Damper, connection.z() > 0});
  }
}

void RaycastCarFleet::Control() {
  // Time comes from the step count, not a wall clock: step 150 is 3 s, where braking starts.
  const DriveCycle cycle = DriveCycle::At(static_cast<float>(_Steps) * Dt);
  for (auto& vehicle : _Vehicles) {
    for (int w = 0; w < vehicle->getNumWheels(); ++w) {
      const bool front = _Wheels[static_cast<std::size_t>(w)].Front;
      vehicle->applyEngineForce(front ? 0 : cycle.Throttle * EngineForce, w);
      vehicle->setBrake(cycle.Brake * BrakeForce, w);
      // Steer 0.3 becomes -0.156 rad, about 9 degrees.
      if (front) vehicle->setSteeringValue(-cycle.Steer * MaxSteer, w);
    }
  }
}

void RaycastCarFleet::Step() {
  Control();
  ++_Steps;
  // The step is cut into _Substeps equal parts, so 4 would give 5 ms each; _Substeps must be at
  // least 1.
  _World.stepSimulation(Dt, _Substeps, Dt / static_cast<float>(_Substeps));
}

}  // namespace TorvanBench
