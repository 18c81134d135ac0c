// Deformation: one collision on a dense car body, write-back, normals and the collider reshape
// included, against one streaming pass over the same vertices.

#include <array>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>

#include "BenchMain.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "damage/VehicleDamageController.h"

namespace {

constexpr int Cells = 81;                      // per face edge: 6 × 82² = 40344 vertices
const glm::vec3 BodySize{1.8f, 1.4f, 4.2f};    // m

// One face of the box: a grid from `origin` spanning `u` and `v`, wound outwards.
void AddFace(Engine::Mesh& mesh, const glm::vec3& origin, const glm::vec3& u, const glm::vec3& v) {
  const auto first = static_cast<std::int32_t>(mesh.Vertices.size());
  for (int j = 0; j <= Cells; ++j) {
    for (int i = 0; i <= Cells; ++i) {
      mesh.Vertices.push_back(origin + u * (static_cast<float>(i) / Cells) + v * (static_cast<float>(j) / Cells));
    }
  }
  for (int j = 0; j < Cells; ++j) {
    for (int i = 0; i < Cells; ++i) {
      const std::int32_t a = first + j * (Cells + 1) + i, b = a + 1, c = a + Cells + 1, d = c + 1;
      mesh.Triangles.insert(mesh.Triangles.end(), {a, c, b, b, c, d});
    }
  }
}

std::unique_ptr<Engine::Mesh> MakeDenseBox() {
  auto mesh = std::make_unique<Engine::Mesh>();
  const glm::vec3 h = BodySize * 0.5f;
  const glm::vec3 x{BodySize.x, 0, 0}, y{0, BodySize.y, 0}, z{0, 0, BodySize.z};
  AddFace(*mesh, {-h.x, -h.y, h.z}, x, y);    // front
  AddFace(*mesh, {h.x, -h.y, -h.z}, -x, y);   // rear
  AddFace(*mesh, {h.x, -h.y, -h.z}, z, y);    // right
  AddFace(*mesh, {-h.x, -h.y, h.z}, -z, y);   // left
  AddFace(*mesh, {-h.x, h.y, -h.z}, x, z);    // roof
  AddFace(*mesh, {-h.x, -h.y, h.z}, x, -z);   // floor
  mesh->RecalculateNormals();
  return mesh;
}

void DamageOneCollision40k(benchmark::State& state) {
  Engine::Runtime runtime;
  auto* mesh = static_cast<Engine::Mesh*>(runtime.Assets().Add("DenseBody", MakeDenseBox()));
  Engine::SceneObject& car = runtime.GetScene().CreateObject("Car");
  car.SetActive(false);
  car.AddComponent<Engine::Rigidbody>()->UseGravity = false;
  car.AddComponent<Engine::MeshFilter>()->SharedMesh.Reset(mesh);
  car.AddComponent<Engine::MeshCollider>()->Convex = true;
  auto* damage = car.AddComponent<Torvan::VehicleDamageController>();
  damage->DamageDistanceCurve = Engine::Curve::Linear(0, 1, 1, 0);
  damage->MinTimeBetweenCollisions = 0;
  // Every vertex in reach does its full work, but the dent stays tiny so repeats stay alike.
  damage->DeformMultiplier = 1e-6f;
  car.SetActive(true);
  runtime.Physics().Flush();

  // A 60 km/h front hit on two corners of the contact patch.
  Engine::Collision hit;
  hit.RelativeVelocity = {0, 0, -16.7f};
  for (const float x : {-0.5f, 0.5f}) {
    Engine::ContactPoint contact;
    contact.Point = {x, 0, BodySize.z * 0.5f};
    contact.Normal = {0, 0, -1};
    hit.Contacts.push_back(contact);
  }
  for (auto _ : state) {
    damage->OnCollision(hit, false);
    runtime.Physics().Flush();  // the collider's hull is rebuilt from the written-back mesh
  }
  state.counters["vertices"] = static_cast<double>(mesh->Vertices.size());
}
BENCHMARK(DamageOneCollision40k)->Unit(benchmark::kMicrosecond);

void DamageStreamingPass40k(benchmark::State& state) {
  std::vector<glm::vec3> vertices = MakeDenseBox()->Vertices;
  const glm::vec3 offset{0, 0, 1e-7f};
  for (auto _ : state) {
    for (glm::vec3& v : vertices) v += offset;
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DamageStreamingPass40k)->Unit(benchmark::kMicrosecond);

const bool Registered = [] {
  TorvanBench::ReportRatio("DamageOneCollision40k", "DamageStreamingPass40k",
                           "one two-contact collision on 40k vertices (dent, write-back, normals, hull) / one pass over them");
  return true;
}();

}  // namespace
