#include "damage/DamageMeshData.h"

#include "Engine/Core/Noise.h"

namespace Torvan {

void DamageMeshData::Prepare() {
  _IsReached.assign(Verts.size(), 0);
  if (const Engine::Mesh* mesh = Mesh.Get()) _Around.Build(*mesh);
}

bool DamageMeshData::MeetsCube(const glm::vec3& localPoint, float halfEdge) const {
  const Engine::Mesh* mesh = Mesh.Get();
  if (!mesh) return false;
  const Engine::Bounds& box = mesh->GetBounds();
  const glm::vec3 gap = glm::abs(localPoint - box.Center) - box.Extents;
  return gap.x <= halfEdge && gap.y <= halfEdge && gap.z <= halfEdge;
}

void DamageMeshData::Push(const VertexPush& push) {
  const float inverseRadius2 = push.Radius2 > 0 ? 1.0f / push.Radius2 : 0.0f;
  _IsReached.resize(Verts.size(), 0);
  for (std::size_t i = 0; i < Verts.size(); ++i) {
    glm::vec3& vertex = Verts[i];
    const glm::vec3 delta = vertex - push.LocalPoint;
    const float d2 = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    if (!(d2 < push.Radius2)) continue;
    const float weight = push.Falloff->Evaluate(d2 * inverseRadius2);
    const float noise =
        push.UseNoise ? Engine::PerlinNoise(push.NoiseSize * vertex.x, push.NoiseSize * vertex.y) + 0.5f : 1.0f;
    vertex += push.Offset * (weight * noise);
    Damaged = true;
    if (!_IsReached[i]) {
      _IsReached[i] = 1;
      _Reached.push_back(static_cast<std::int32_t>(i));
    }
  }
}

void DamageMeshData::WriteBack(bool calculateNormals) {
  if (!Damaged) return;
  Damaged = false;
  if (Engine::Mesh* mesh = Mesh.Get()) WriteVertices(*mesh, calculateNormals);
  ForgetReach();
  // A collider on the dented mesh sees its version move and reshapes by itself; one on another
  // mesh (the shared asset) is pointed at the dented copy.
  Engine::MeshCollider* collider = MeshCollider.Get();
  if (!collider || collider->SharedMesh.Get() == Mesh.Get()) return;
  collider->SharedMesh.Reset(Mesh.Get());
  collider->MarkShapeDirty();
}

void DamageMeshData::WriteVertices(Engine::Mesh& mesh, bool calculateNormals) {
  if (mesh.Vertices.size() != Verts.size()) {
    // Edited behind our back: the whole working copy replaces it.
    mesh.Vertices = Verts;
    mesh.MarkChanged();
    if (calculateNormals) mesh.RecalculateNormals();
    return;
  }
  for (const std::int32_t i : _Reached) mesh.Vertices[static_cast<std::size_t>(i)] = Verts[static_cast<std::size_t>(i)];
  mesh.MarkChanged();  // bounds follow the version on their next read
  if (!calculateNormals) return;
  if (!_Around.Fits(mesh)) _Around.Build(mesh);
  mesh.RecalculateNormals(_Reached, _Around);
}

void DamageMeshData::ForgetReach() {
  for (const std::int32_t i : _Reached) _IsReached[static_cast<std::size_t>(i)] = 0;
  _Reached.clear();
}

}  // namespace Torvan
