/*
 * Builds the test car and the grounds it drives on as ordinary scene objects, then advances the
 * physics by fixed steps. A test spawns a ground and a chassis, sets torques through the returned
 * Chassis, steps, and reads speed or contact back. Chassis holds plain pointers to components that
 * belong to scene objects, so it is usable only while those objects exist.
 */
#include "ChassisFixture.h"

#include <cmath>
#include <memory>
#include <string>

#include "Engine/Physics/Collider.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/SceneObject.h"

namespace TorvanTest {

// The torque goes to each wheel in full and is not shared out: 100 here means 400 over the car.
// The method can be const because only the wheels behind the pointers change.
void Chassis::SetMotorTorque(float torque) const {
  for (Engine::WheelCollider* wheel : Wheels) wheel->SetMotorTorque(torque);
}

void Chassis::SetBrakeTorque(float torque) const {
  for (Engine::WheelCollider* wheel : Wheels) wheel->SetBrakeTorque(torque);
}

glm::vec3 Chassis::Forward() const { return Body->Rotation() * glm::vec3(0, 0, 1); }

// Signed projection on the forward axis: negative when rolling backwards, and sideways sliding
// adds nothing. An unrotated body moving at (3, 0, 4) gives 4.
float Chassis::ForwardSpeed() const { return glm::dot(Body->Velocity(), Forward()); }

bool Chassis::AllGrounded() const {
  for (const Engine::WheelCollider* wheel : Wheels) {
    if (!wheel->IsGrounded()) return false;
  }
  return true;
}

Chassis ChassisTest::SpawnChassis(const glm::vec3& position, const glm::quat& rotation, const ChassisSetup& setup) {
  Engine::SceneObject& root = GetScene().CreateObject("Chassis");
  root.SetActive(false);  // every field is in place before anything is enabled
  root.GetTransform().SetPositionAndRotation(position, rotation);
  Chassis chassis;
  chassis.Body = root.AddComponent<Engine::Rigidbody>();
  chassis.Body->Mass = setup.Mass;
  root.AddComponent<Engine::BoxCollider>()->Size = setup.BodySize;
  // Signs for x and z in the order Wheels promises: front left, front right, rear left, rear
  // right. With the default Corner, wheel 0 hangs at (-0.8, -0.1, 1.4); y is not mirrored.
  const glm::vec2 signs[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    Engine::SceneObject& object = GetScene().CreateObject("Wheel" + std::to_string(i), &root.GetTransform());
    object.GetTransform().SetLocalPosition(setup.Corner * glm::vec3(signs[i].x, 1, signs[i].y));
    chassis.Wheels[i] = object.AddComponent<Engine::WheelCollider>();
    chassis.Wheels[i]->Radius = setup.WheelRadius;
  }
  root.SetActive(true);
  return chassis;
}

void ChassisTest::AddBoxGround(const glm::vec3& top, const glm::quat& rotation, const glm::vec3& size) {
  Engine::SceneObject& ground = GetScene().CreateObject("Ground");
  // The box is placed by its centre, so it moves back half its height along its own up axis. With
  // size.y 1, no rotation and top at the origin, the centre is at y -0.5.
  ground.GetTransform().SetPositionAndRotation(top - rotation * glm::vec3(0, size.y * 0.5f, 0), rotation);
  ground.AddComponent<Engine::BoxCollider>()->Size = size;
}

void ChassisTest::AddTriangleGround(const glm::vec3& centre, int cells, float cell, float yawDegrees) {
  auto mesh = std::make_unique<Engine::Mesh>();
  const float half = 0.5f * static_cast<float>(cells) * cell;
  for (int row = 0; row <= cells; ++row) {
    for (int column = 0; column <= cells; ++column) {
      mesh->Vertices.emplace_back(static_cast<float>(column) * cell - half, 0, static_cast<float>(row) * cell - half);
    }
  }
  // A grid of cells squares has cells + 1 vertices per row. With 2 cells, the square at row 1,
  // column 0 has the corners a 3, b 4, c 6 and d 7.
  const int stride = cells + 1;
  for (int row = 0; row < cells; ++row) {
    for (int column = 0; column < cells; ++column) {
      const int a = row * stride + column, b = a + 1, c = a + stride, d = c + 1;
      // Alternate diagonals so the edges run in three directions.
      if ((row + column) % 2 == 0) {
        // Both splits wind their triangles so that the normals point up; a changed index order
        // could turn the ground face down.
        mesh->Triangles.insert(mesh->Triangles.end(), {a, c, b, b, c, d});
      } else {
        mesh->Triangles.insert(mesh->Triangles.end(), {a, c, d, a, d, b});
      }
    }
  }
  mesh->RecalculateNormals();
  // The asset store takes ownership of the mesh, so the collider's pointer stays good after this
  // function returns.
  auto* asset = static_cast<Engine::Mesh*>(RuntimeRef().Assets().Add("TriangleGround", std::move(mesh)));
  Engine::SceneObject& ground = GetScene().CreateObject("TriangleGround");
  ground.GetTransform().SetPositionAndRotation(centre, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
  ground.AddComponent<Engine::MeshCollider>()->SharedMesh = asset;
}

void ChassisTest::Step(int steps) {
  for (int i = 0; i < steps; ++i) _Runtime->FixedStep();
}

// Rounds to the nearest step, because a float quotient just below a whole number would lose a step
// if truncated.
void ChassisTest::StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / Dt()))); }

}  // namespace TorvanTest
