/*
 * Builds the same row-by-row fleet on two vehicle implementations so that their step costs can be
 * compared. The shared Fleet helpers supply start positions, the ground mesh and the cruise
 * torque, which keeps the two loads alike. Each constructor lays the ground, adds the chassis and
 * runs 100 steps, so measurement starts with cars already moving. Step sets wheel drive and wraps
 * cars that have gone too far before stepping the world; StepWheelsOnly runs the wheel work alone
 * and undoes what would build up between calls.
 */
#include "BenchChassis.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Physics/Collider.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"

namespace TorvanBench {

namespace {

glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Front left, front right, rear left, rear right.
const btVector3 CornerSigns[] = {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}};

}  // namespace

// For 10 chassis there are 4 columns; index 5 is in column 1 of row 1, so across is -0.5 and the
// position is x = -2.5, z = -90.
btVector3 Fleet::StartPosition(int index, int count) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float across = static_cast<float>(index % columns) - 0.5f * static_cast<float>(columns - 1);
  return {across * 5, 0.55f, -100 + static_cast<float>(index / columns) * 10};
}

// Appends 151 × 151 corners, row by row along z, and 45,000 triangles. Each cell is 220 / 150,
// about 1.47 m wide.
void Fleet::GroundGrid(std::vector<btVector3>& vertices, std::vector<int>& triangles) {
  constexpr int Cells = 150;
  const float cell = 2 * GroundHalfSize / Cells;
  for (int row = 0; row <= Cells; ++row) {
    for (int column = 0; column <= Cells; ++column) {
      vertices.emplace_back(column * cell - GroundHalfSize, 0, row * cell - GroundHalfSize);
    }
  }
  for (int row = 0; row < Cells; ++row) {
    for (int column = 0; column < Cells; ++column) {
      // b is the next corner along x, c the next along z and d the one opposite a. Both triangles
      // are wound so that their normals point up; swapping two indices would turn them over.
      const int a = row * (Cells + 1) + column, b = a + 1, c = a + Cells + 1, d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  }
}

// Proportional control that never brakes: 9.5 m/s against a target of 10 gives 100, anything at or
// below 8 gives the full 400, and at 10 or more the wheels roll freely.
float Fleet::CruiseTorque(const ChassisSetup& setup, float speed) {
  return std::clamp((setup.CruiseSpeed - speed) * 200, 0.0f, 400.0f);
}

// ---- on the engine's wheel colliders ----

WheelColliderFleet::WheelColliderFleet(int count, int bulletSubsteps, Ground ground, const ChassisSetup& setup)
    : _Setup(setup), _Runtime(std::make_unique<Engine::Runtime>()) {
  _Runtime->Physics().Settings.Substeps = bulletSubsteps;
  AddGround(ground);
  Engine::Scene& scene = _Runtime->GetScene();
  for (int i = 0; i < count; ++i) {
    Engine::SceneObject& root = scene.CreateObject("Chassis" + std::to_string(i));
    // Stays inactive until the body, box and all four wheels are set up, so activation meets a
    // finished chassis.
    root.SetActive(false);
    root.GetTransform().SetPosition(ToGlm(StartPosition(i, count)));
    Engine::Rigidbody* body = root.AddComponent<Engine::Rigidbody>();
    body->Mass = setup.Mass;
    // This collider takes full sizes, while the setup holds half extents.
    root.AddComponent<Engine::BoxCollider>()->Size = ToGlm(setup.HalfSize * 2);
    for (const btVector3& sign : CornerSigns) {
      Engine::SceneObject& object = scene.CreateObject("Wheel", &root.GetTransform());
      // Multiplied component by component: the front-left sign turns (0.8, -0.1, 1.4) into (-0.8,
      // -0.1, 1.4).
      object.GetTransform().SetLocalPosition(ToGlm(setup.Corner * sign));
      auto* wheel = object.AddComponent<Engine::WheelCollider>();
      wheel->Radius = setup.WheelRadius;
      wheel->SuspensionDistance = setup.Travel;
      wheel->Suspension.Spring = setup.Spring;
      wheel->Suspension.Damper = setup.Damper;
      wheel->ConfigureVehicleSubsteps(40, 13, 8);
      // Four wheels per body, in the order of the bodies; Control relies on this to find wheel w
      // of body i at i * 4 + w.
      _Wheels.push_back(wheel);
    }
    root.SetActive(true);
    _Bodies.push_back(body);
  }
  for (int i = 0; i < 100; ++i) Step();  // settled and rolling
}

void WheelColliderFleet::AddGround(Ground ground) {
  Engine::SceneObject& object = _Runtime->GetScene().CreateObject("Ground");
  if (ground == Ground::Box) {
    // A box 1 m high centred at -0.5 has its top at y = 0, level with the mesh ground.
    object.GetTransform().SetPosition({0, -0.5f, 0});
    object.AddComponent<Engine::BoxCollider>()->Size = {GroundHalfSize * 2, 1, GroundHalfSize * 2};
    return;
  }
  std::vector<btVector3> vertices;
  std::vector<int> triangles;
  GroundGrid(vertices, triangles);
  auto mesh = std::make_unique<Engine::Mesh>();
  for (const btVector3& v : vertices) mesh->Vertices.push_back(ToGlm(v));
  mesh->Triangles.assign(triangles.begin(), triangles.end());
  auto* asset = static_cast<Engine::Mesh*>(_Runtime->Assets().Add("BenchGround", std::move(mesh)));
  object.AddComponent<Engine::MeshCollider>()->SharedMesh = asset;
}

void WheelColliderFleet::Control() {
  for (std::size_t i = 0; i < _Bodies.size(); ++i) {
    Engine::Rigidbody& body = *_Bodies[i];
    const glm::vec3 forward = body.Rotation() * glm::vec3(0, 0, 1);
    const float torque = CruiseTorque(_Setup, glm::dot(body.Velocity(), forward));
    for (std::size_t w = 0; w < 4; ++w) _Wheels[i * 4 + w]->SetMotorTorque(torque);
    const glm::vec3 position = body.Position();
    // Moves the chassis back the whole wrap length, so 90.1 becomes -89.9 and it stays over the
    // ground however long the run.
    if (position.z > WrapAt) body.SetPosition(position - glm::vec3(0, 0, 2 * WrapAt));
  }
}

void WheelColliderFleet::Step() {
  Control();
  _Runtime->FixedStep();
}

void WheelColliderFleet::StepWheelsOnly() {
  _Runtime->Physics().SimulateWheels(Dt);
  for (Engine::Rigidbody* body : _Bodies) body->Native()->clearForces();  // the world never steps here
}

// ---- on Bullet's raycast vehicle ----

RaycastVehicleFleet::RaycastVehicleFleet(int count, Ground ground, const ChassisSetup& setup)
    : _Setup(setup), _ChassisShape(setup.HalfSize) {
  _World.setGravity({0, -9.81f, 0});
  btTransform groundPose = btTransform::getIdentity();
  if (ground == Ground::Box) {
    _GroundShape = std::make_unique<btBoxShape>(btVector3(GroundHalfSize, 0.5f, GroundHalfSize));
    groundPose.setOrigin({0, -0.5f, 0});
  } else {
    std::vector<btVector3> vertices;
    std::vector<int> triangles;
    GroundGrid(vertices, triangles);
    _GroundMesh = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
      _GroundMesh->addTriangle(vertices[triangles[i]], vertices[triangles[i + 1]], vertices[triangles[i + 2]]);
    }
    // The shape refers to the triangle mesh without copying it, so the mesh has to outlive the
    // shape; the member order in the class sees to that.
    _GroundShape = std::make_unique<btBvhTriangleMeshShape>(_GroundMesh.get(), true);
  }
  // Zero mass makes the body static in Bullet.
  _Ground = std::make_unique<btRigidBody>(0, nullptr, _GroundShape.get());
  _Ground->setWorldTransform(groundPose);
  _World.addRigidBody(_Ground.get());

  btRaycastVehicle::btVehicleTuning tuning;
  // 35000 N/m over 1200 kg is about 29.2, and the damper below becomes 3.75.
  tuning.m_suspensionStiffness = setup.Spring / setup.Mass;  // Bullet's suspension works per kilogram
  tuning.m_suspensionCompression = setup.Damper / setup.Mass;
  tuning.m_suspensionDamping = setup.Damper / setup.Mass;
  // In centimetres: half of 0.3 m is 15 cm, matching the rest length of half the travel given to
  // addWheel.
  tuning.m_maxSuspensionTravelCm = setup.Travel * 50;  // either side of the spring's natural length
  tuning.m_frictionSlip = setup.Grip;
  tuning.m_maxSuspensionForce = 1e6f;
  btVector3 inertia;
  // Worked out once, since all chassis share one shape and one mass.
  _ChassisShape.calculateLocalInertia(setup.Mass, inertia);
  for (int i = 0; i < count; ++i) {
    auto body = std::make_unique<btRigidBody>(setup.Mass, nullptr, &_ChassisShape, inertia);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), StartPosition(i, count)));
    // Keeps Bullet from putting a chassis to sleep, which would take its work out of the
    // measurement.
    body->setActivationState(DISABLE_DEACTIVATION);
    _World.addRigidBody(body.get());
    auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &_Raycaster);
    // Right is x, up is y and forward is z, the same axes that Control and the corner signs use.
    vehicle->setCoordinateSystem(0, 1, 2);
    for (int w = 0; w < 4; ++w) {
      btWheelInfo& wheel = vehicle->addWheel(setup.Corner * CornerSigns[w], {0, -1, 0}, {-1, 0, 0}, setup.Travel * 0.5f,
                                             setup.WheelRadius, tuning, w < 2);
      wheel.m_rollInfluence = 1;  // side grip at the contact, as the wheel colliders push
    }
    _World.addAction(vehicle.get());
    // The vehicle and the world hold plain pointers to the body. Moving the unique_ptr leaves the
    // body at its address, so they stay valid.
    _Bodies.push_back(std::move(body));
    _Vehicles.push_back(std::move(vehicle));
  }
  // 100 steps of 0.02 s are 2 s of driving, the same number of steps as the other fleet takes.
  for (int i = 0; i < 100; ++i) Step();
}

// The world keeps plain pointers, and the vehicles, bodies and ground are destroyed before it, so
// they are taken out first.
RaycastVehicleFleet::~RaycastVehicleFleet() {
  for (auto& vehicle : _Vehicles) _World.removeAction(vehicle.get());
  for (auto& body : _Bodies) _World.removeRigidBody(body.get());
  _World.removeRigidBody(_Ground.get());
}

void RaycastVehicleFleet::Control() {
  for (std::size_t i = 0; i < _Vehicles.size(); ++i) {
    btRigidBody& body = *_Bodies[i];
    // The third column of the basis is the chassis's own z axis in world space, its forward
    // direction.
    const btVector3 forward = body.getWorldTransform().getBasis().getColumn(2);
    const float torque = CruiseTorque(_Setup, body.getLinearVelocity().dot(forward));
    // Bullet's vehicle takes a force at the tyre, so the torque is divided by the radius: 400 N·m
    // over 0.34 m is about 1176 N.
    for (int w = 0; w < 4; ++w) _Vehicles[i]->applyEngineForce(torque / _Setup.WheelRadius, w);
    btTransform pose = body.getWorldTransform();
    if (pose.getOrigin().z() > WrapAt) {
      pose.getOrigin() -= btVector3(0, 0, 2 * WrapAt);
      body.setWorldTransform(pose);
    }
  }
}

void RaycastVehicleFleet::Step() {
  Control();
  // With a maximum of 0 substeps Bullet takes exactly one step of the given length and does no
  // interpolation.
  _World.stepSimulation(Dt, 0, Dt);
}

void RaycastVehicleFleet::StepWheelsOnly() {
  for (auto& vehicle : _Vehicles) {
    btRigidBody& body = *vehicle->getRigidBody();
    // Both velocities are saved before the update and put back after it, so repeated calls work
    // from the same motion.
    const btVector3 linear = body.getLinearVelocity();
    const btVector3 angular = body.getAngularVelocity();
    vehicle->updateVehicle(Dt);
    body.setLinearVelocity(linear);  // the world never steps here; its tyre impulses act at once
    body.setAngularVelocity(angular);
  }
}

}  // namespace TorvanBench
