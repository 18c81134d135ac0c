#pragma once
// One deformable mesh of a vehicle: the working copy of its vertices and where they are written back.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Core/Curve.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

/// One push of the working vertices, in the record node's local space.
struct VertexPush {
  glm::vec3 LocalPoint{0};  ///< m, centre of the push
  glm::vec3 Offset{0};      ///< m, displacement of a vertex at full weight and noise 1
  float Radius2 = 0;        ///< m², vertices strictly inside this squared distance move
  const Engine::Curve* Falloff = nullptr;  ///< weight over the squared normalised distance; required
  bool UseNoise = false;    ///< modulate by 2D noise at NoiseSize × (x, y), within 0.5..1.5
  float NoiseSize = 0;      ///< noise frequency over local coordinates
};

/// Value record kept by the vehicle's damage controller, one per deformable mesh.
struct DamageMeshData {
  /// The node whose local space Verts are in.
  Engine::Handle<Engine::Transform> Transform;
  /// Declared for the record's shape; the controller leaves it empty.
  Engine::Handle<Engine::MeshFilter> MeshFilter;
  /// Collider whose collision mesh follows the deformed mesh; absent when none.
  Engine::Handle<Engine::MeshCollider> MeshCollider;
  /// Some vertex of Verts changed since the last write-back.
  bool Damaged = false;
  /// Working copy of the vertex positions in the node's local space; this is what is deformed.
  std::vector<glm::vec3> Verts;
  /// The vehicle's private mesh that is displayed (and given to the collider).
  Engine::Handle<Engine::Mesh> Mesh;
  /// Holds Mesh when the record made its own copy (a collider without a mesh filter).
  std::shared_ptr<Engine::Mesh> OwnedMesh;

  /// Set-up once Mesh and Verts are in place: what a push and a write-back need is built now, so
  /// the first collision pays no more than later ones. Call again after editing Verts other than
  /// through Push (a change of size is noticed by itself).
  void Prepare();
  /// Whether Mesh's bounding box (as last written back) meets the cube of half-edge
  /// `halfEdge` around `localPoint`, faces included. False when the mesh is gone.
  bool MeetsCube(const glm::vec3& localPoint, float halfEdge) const;
  /// Moves every vertex within the push's radius by Offset × falloff × noise and marks the
  /// record Damaged when any vertex was in reach.
  void Push(const VertexPush& push);
  /// When Damaged: Verts into Mesh (normals recomputed when `calculateNormals`), the collider
  /// pointed at Mesh again so its shape is rebuilt from the new vertices, Damaged cleared. A
  /// destroyed mesh or collider is skipped. Only the vertices in reach since the last write-back
  /// are copied and get new normals, unless Mesh no longer matches Verts in size.
  void WriteBack(bool calculateNormals);

 private:
  // A run of consecutive Verts and the box around them as they are now; meshes list neighbouring
  // vertices together, so a push skips most runs on their box alone.
  struct VertexBlock {
    glm::vec3 Lo, Hi;
  };
  static constexpr std::size_t BlockSize = 32;

  void BuildBlocks();
  void FitBlock(std::size_t block);
  bool PushBlock(std::size_t block, const VertexPush& push, float inverseRadius2);
  void WriteVertices(Engine::Mesh& mesh, bool calculateNormals);
  void ForgetReach();

  std::vector<VertexBlock> _Blocks;
  std::size_t _BlockedVertices = 0;  // Verts.size() when _Blocks was built

  // Vertices in reach of a push since the last write-back, each once, and their marks.
  std::vector<std::int32_t> _Reached;
  std::vector<char> _IsReached;
  Engine::VertexTriangles _Around;  // of Mesh, built by Prepare or else at the first write-back
};

}  // namespace Torvan
