// Deformation: one collision on a dense car body, write-back, normals and the collider reshape
// included, against one streaming pass over the same vertices. The collider is either the dense
// body itself or a separate low-poly hull, as the shipped cars have it.

#include <vector>

#include <benchmark/benchmark.h>
#include <glm/vec3.hpp>

#include "BenchMain.h"
#include "DenseBody.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "damage/VehicleDamageController.h"

namespace TorvanBench {
namespace {

constexpr int DenseCells = 81;   // per face edge: 6 × 82² = 40344 vertices
constexpr int LowPolyCells = 8;  // 6 × 9² = 486 vertices

enum class CollisionMesh { TheBody, LowPoly };

void DamageOneCollision(benchmark::State& state, CollisionMesh collisionMesh) {
  Engine::Runtime runtime;
  auto* mesh = static_cast<Engine::Mesh*>(runtime.Assets().Add("DenseBody", MakeDenseBox(DenseCells)));
  Engine::SceneObject& car = runtime.GetScene().CreateObject("Car");
  car.SetActive(false);
  car.AddComponent<Engine::Rigidbody>()->UseGravity = false;
  car.AddComponent<Engine::MeshFilter>()->SharedMesh.Reset(mesh);
  if (collisionMesh == CollisionMesh::TheBody) {
    car.AddComponent<Engine::MeshCollider>()->Convex = true;
  } else {
    auto* hullMesh = static_cast<Engine::Mesh*>(runtime.Assets().Add("LowPolyBody", MakeDenseBox(LowPolyCells)));
    Engine::SceneObject& collision = runtime.GetScene().CreateObject("Collision", &car.GetTransform());
    auto* collider = collision.AddComponent<Engine::MeshCollider>();
    collider->SharedMesh.Reset(hullMesh);
    collider->Convex = true;
  }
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
    // The next step rebuilds the hull from the written-back mesh; the lone body costs little else.
    runtime.Physics().FixedStep(runtime.GetTime().FixedDeltaTime);
    runtime.Physics().DeliverReports();
  }
  state.counters["vertices"] = static_cast<double>(mesh->Vertices.size());
}

void DamageOneCollision40k(benchmark::State& state) { DamageOneCollision(state, CollisionMesh::TheBody); }
BENCHMARK(DamageOneCollision40k)->Unit(benchmark::kMicrosecond);

void DamageOneCollision40kLowPolyCollider(benchmark::State& state) { DamageOneCollision(state, CollisionMesh::LowPoly); }
BENCHMARK(DamageOneCollision40kLowPolyCollider)->Unit(benchmark::kMicrosecond);

void DamageStreamingPass40k(benchmark::State& state) {
  std::vector<glm::vec3> vertices = MakeDenseBox(DenseCells)->Vertices;
  const glm::vec3 offset{0, 0, 1e-7f};
  for (auto _ : state) {
    for (glm::vec3& v : vertices) v += offset;
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DamageStreamingPass40k)->Unit(benchmark::kMicrosecond);

const bool Registered = [] {
  ReportRatio("DamageOneCollision40k", "DamageStreamingPass40k",
              "one two-contact collision on 40k vertices (dent, write-back, normals, hull) / one pass over them");
  ReportRatio("DamageOneCollision40kLowPolyCollider", "DamageStreamingPass40k",
              "the same with a 486-vertex collider beside the 40k body / one pass over the body");
  return true;
}();

}  // namespace
}  // namespace TorvanBench
