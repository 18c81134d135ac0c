#include "damage/DamageMeshData.h"

#include <algorithm>
#include <limits>

#include "Engine/Core/Noise.h"

namespace Torvan {

void DamageMeshData::Prepare() {
  _IsReached.assign(Verts.size(), 0);
  BuildBlocks();
  if (const Engine::Mesh* mesh = Mesh.Get()) _Around.Build(*mesh);
}

bool DamageMeshData::MeetsCube(const glm::vec3& localPoint, float halfEdge) const {
  const Engine::Mesh* mesh = Mesh.Get();
  if (!mesh) return false;
  const Engine::Bounds& box = mesh->GetBounds();
  const glm::vec3 gap = glm::abs(localPoint - box.Center) - box.Extents;
  return gap.x <= halfEdge && gap.y <= halfEdge && gap.z <= halfEdge;
}

void DamageMeshData::BuildBlocks() {
  _BlockedVertices = Verts.size();
  _Blocks.resize((Verts.size() + BlockSize - 1) / BlockSize);
  for (std::size_t b = 0; b < _Blocks.size(); ++b) FitBlock(b);
}

void DamageMeshData::FitBlock(std::size_t block) {
  // Comparisons rather than glm::min so a non-finite vertex leaves the box as the others make it.
  constexpr float Huge = std::numeric_limits<float>::infinity();
  glm::vec3 lo(Huge), hi(-Huge);
  const std::size_t last = std::min(Verts.size(), (block + 1) * BlockSize);
  for (std::size_t i = block * BlockSize; i < last; ++i) {
    const glm::vec3& v = Verts[i];
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis] = v[axis] < lo[axis] ? v[axis] : lo[axis];
      hi[axis] = v[axis] > hi[axis] ? v[axis] : hi[axis];
    }
  }
  _Blocks[block] = {lo, hi};
}

void DamageMeshData::Push(const VertexPush& push) {
  const float inverseRadius2 = push.Radius2 > 0 ? 1.0f / push.Radius2 : 0.0f;
  _IsReached.resize(Verts.size(), 0);
  if (_BlockedVertices != Verts.size()) BuildBlocks();
  const glm::vec3& p = push.LocalPoint;
  for (std::size_t b = 0; b < _Blocks.size(); ++b) {
    // Rounding is monotone, so no vertex in the box is nearer, as computed, than its face: a block
    // skipped here holds no vertex the test below would have taken.
    const VertexBlock& box = _Blocks[b];
    const glm::vec3 gap = glm::max(glm::max(box.Lo - p, p - box.Hi), glm::vec3(0));
    if (!(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < push.Radius2)) continue;
    if (PushBlock(b, push, inverseRadius2)) FitBlock(b);
  }
}

bool DamageMeshData::PushBlock(std::size_t block, const VertexPush& push, float inverseRadius2) {
  bool moved = false;
  std::size_t segment = 0;
  const std::size_t last = std::min(Verts.size(), (block + 1) * BlockSize);
  for (std::size_t i = block * BlockSize; i < last; ++i) {
    glm::vec3& vertex = Verts[i];
    const glm::vec3 delta = vertex - push.LocalPoint;
    const float d2 = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    if (!(d2 < push.Radius2)) continue;
    const float weight = push.Falloff->Evaluate(d2 * inverseRadius2, segment);
    const float noise =
        push.UseNoise ? Engine::PerlinNoise(push.NoiseSize * vertex.x, push.NoiseSize * vertex.y) + 0.5f : 1.0f;
    vertex += push.Offset * (weight * noise);
    Damaged = true;
    moved = true;
    if (!_IsReached[i]) {
      _IsReached[i] = 1;
      _Reached.push_back(static_cast<std::int32_t>(i));
    }
  }
  return moved;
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
