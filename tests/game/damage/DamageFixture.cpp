/*
 * Builds the car, its bonnet and the wall that the damage tests crash into each other. SpawnCar
 * assembles an inactive root with its physics body, collider, vehicle controller, body mesh and
 * optional bonnet, then activates it so the components start with their fields set. Launch places
 * such a car before the wall and gives it its speed; it relies on the same WallZ as AddWall but
 * does not create the wall, so a test that wants a crash calls both.
 */
#include "DamageFixture.h"

#include <memory>

#include "Engine/Physics/Collider.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "vehicles/VehicleController.h"

namespace TorvanTest {

namespace {
constexpr float WallZ = 10;  // m, near face of the wall
}  // namespace

Engine::Mesh& DamageTest::AddMesh(std::vector<glm::vec3> vertices, std::vector<std::int32_t> triangles) {
  auto mesh = std::make_unique<Engine::Mesh>();
  mesh->Vertices = std::move(vertices);
  mesh->Triangles = std::move(triangles);
  mesh->RecalculateNormals();
  // The counter is raised before use, giving "mesh1", "mesh2" and so on, so no two meshes of a
  // fixture share a name. The asset store takes the ownership; callers hold a plain reference.
  return *static_cast<Engine::Mesh*>(RuntimeRef().Assets().Add("mesh" + std::to_string(++_MeshCount), std::move(mesh)));
}

Engine::Mesh& DamageTest::AddBoxMesh(const glm::vec3& size, int subdivisions) {
  // The empty mesh is registered first and filled in place, so the reference stays that of the
  // stored asset.
  Engine::Mesh& mesh = AddMesh({});
  Engine::MakeBox(mesh, size, subdivisions);
  return mesh;
}

DamageCar DamageTest::SpawnCar(const glm::vec3& position, const DamageCarSetup& setup) {
  DamageCar car;
  car.Root = &GetScene().CreateObject("Car");
  car.Root->SetActive(false);  // every field in place before anything is created
  car.Root->GetTransform().SetPosition(position);
  car.Body = car.Root->AddComponent<Engine::Rigidbody>();
  car.Body->Mass = setup.Mass;
  car.Body->UseGravity = false;  // slides on air: no floor contact takes the time gate
  auto* box = car.Root->AddComponent<Engine::BoxCollider>();
  box->Size = setup.BodySize;
  box->Friction = 0;
  auto* vehicle = car.Root->AddComponent<Torvan::VehicleController>();
  vehicle->COM = &GetScene().CreateObject("COM", &car.Root->GetTransform()).GetTransform();

  Engine::SceneObject& body = GetScene().CreateObject("Body", &car.Root->GetTransform());
  Engine::Mesh& mesh = setup.EmptyMesh ? AddMesh({}) : AddBoxMesh(setup.BodySize, setup.Subdivisions);
  // A copy, taken before the car is activated, so tests can compare the deformed vertices with it.
  car.Original = mesh.Vertices;
  car.BodyMesh = body.AddComponent<Engine::MeshFilter>();
  car.BodyMesh->SharedMesh.Reset(&mesh);
  body.AddComponent<Engine::MeshRenderer>();

  // Zero still fits a bonnet, one that needs no hit to come loose; a negative strength leaves
  // car.Bonnet null.
  if (setup.BonnetStrength >= 0) car.Bonnet = AddBonnet(*car.Root, setup);
  car.Damage = car.Root->AddComponent<Torvan::VehicleDamageController>();
  if (setup.AuthorCurve) car.Damage->DamageDistanceCurve = Engine::Curve::Linear(0, 1, 1, 0);
  car.Root->SetActive(true);
  return car;
}

Torvan::DetachableObject* DamageTest::AddBonnet(Engine::SceneObject& root, const DamageCarSetup& setup) {
  // A panel on top of the front, hinged along its rear edge, measured at its front edge.
  constexpr glm::vec3 Size{1.6f, 0.04f, 1.1f};
  Engine::SceneObject& bonnet = GetScene().CreateObject("Bonnet", &root.GetTransform());
  // With the default body the centre lies at y 0.7 + 0.04 = 0.74 and z 2 - 0.55 = 1.45. That
  // leaves 2 cm between panel and roof of the box, and the panel's front edge flush with the car's
  // front at z 2.
  bonnet.GetTransform().SetLocalPosition({0, setup.BodySize.y * 0.5f + Size.y, setup.BodySize.z * 0.5f - Size.z * 0.5f});
  bonnet.AddComponent<Engine::BoxCollider>()->Size = Size;
  auto* part = bonnet.AddComponent<Torvan::DetachableObject>();
  part->Mass = 15;
  part->LooseForce = setup.BonnetStrength;
  part->BreakForce = 1e9f;  // hangs for the test's length
  part->DamageCheckPoints = {{0, 0, Size.z * 0.5f}};
  Torvan::PartJoint hinge;
  hinge.hingeAnchor = {0, 0, -Size.z * 0.5f};
  hinge.hingeAxis = {1, 0, 0};
  part->Joints = {hinge};
  return part;
}

void DamageTest::AddWall() {
  Engine::SceneObject& wall = GetScene().CreateObject("Wall");
  wall.GetTransform().SetPosition({0, 2, WallZ + 0.5f});
  wall.AddComponent<Engine::BoxCollider>()->Size = {200, 4, 1};
}

DamageCar DamageTest::Launch(float x, float kph, const DamageCarSetup& setup) {
  const float halfLength = setup.BodySize.z * 0.5f;
  // The default car is 4 m long, so its centre starts at z 10 - 3 - 2 = 5 and its front at 7. The
  // extra centimetre keeps its underside just above y 0.
  DamageCar car = SpawnCar({x, setup.BodySize.y * 0.5f + 0.01f, WallZ - 3 - halfLength}, setup);
  // Converts km/h to m/s: 60 becomes about 16.7, which covers the 3 m gap in roughly 0.18 s.
  car.Body->SetVelocity({0, 0, kph / 3.6f});
  return car;
}

}  // namespace TorvanTest
