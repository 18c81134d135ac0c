#pragma once
// A car-like body built in code for the deformation: a box sliding without gravity, with a dense
// body mesh, and a static wall to drive it into.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "damage/DetachableObject.h"
#include "damage/VehicleDamageController.h"

namespace TorvanTest {

struct DamageCarSetup {
  glm::vec3 BodySize{1.8f, 1.4f, 4};  ///< m, width × height × length
  int Subdivisions = 40;              ///< per face edge: 6 × 41² = 10086 vertices
  bool AuthorCurve = true;            ///< falloff 1 at the contact down to 0 at the radius
  bool EmptyMesh = false;             ///< a body mesh without a single vertex
  float Mass = 1200;                  ///< kg
  float BonnetStrength = -1;          ///< LooseForce of a hinged bonnet on the front; below 0: no bonnet
};

struct DamageCar {
  Engine::SceneObject* Root = nullptr;
  Engine::Rigidbody* Body = nullptr;
  Engine::MeshFilter* BodyMesh = nullptr;
  Torvan::VehicleDamageController* Damage = nullptr;
  Torvan::DetachableObject* Bonnet = nullptr;
  std::vector<glm::vec3> Original;  ///< the body mesh's vertices as authored

  /// The body mesh's vertices now.
  const std::vector<glm::vec3>& Vertices() const { return BodyMesh->CurrentMesh()->Vertices; }
};

class DamageTest : public SceneTest {
 protected:
  /// A mesh asset owned by the runtime.
  Engine::Mesh& AddMesh(std::vector<glm::vec3> vertices, std::vector<std::int32_t> triangles = {});
  /// A subdivided box mesh asset centred at the origin.
  Engine::Mesh& AddBoxMesh(const glm::vec3& size, int subdivisions);
  /// A car on a vehicle controller: its body box (friction 0, no gravity) centred at `position`, facing +z,
  /// the body mesh on a child "Body".
  DamageCar SpawnCar(const glm::vec3& position, const DamageCarSetup& setup = {});
  /// The bonnet of DamageCarSetup::BonnetStrength, added to `root` before it is activated.
  Torvan::DetachableObject* AddBonnet(Engine::SceneObject& root, const DamageCarSetup& setup);
  /// A static wall across +z, its face 10 m ahead of the origin.
  void AddWall();
  /// Spawns a car at `x` with its front 3 m short of the wall, moving at `kph` towards it.
  DamageCar Launch(float x, float kph, const DamageCarSetup& setup = {});

  int _MeshCount = 0;
};

}  // namespace TorvanTest
