/*
 * Turns engine meshes into vertex and index buffers and keeps them per mesh instance. Get compares
 * versions, validates a changed mesh and has Upload interleave its vertices and refill the
 * buffers; an unchanged mesh costs one map lookup. Each Get stamps the entry with the frame, and
 * EndFrame passes those entries to the eviction. The GL calls, the destructor's included, need the
 * window's context to be current.
 */
#include "MeshCache.h"

#include <cstddef>
#include <vector>

#include <glm/geometric.hpp>

#include "CacheEviction.h"
#include "Engine/Render/Mesh.h"

namespace EngineBackends {

namespace {

// Upload describes this layout to GL as attributes 0, 1 and 2, so a changed field needs a changed
// pointer there.
struct Vertex {
  glm::vec3 Position;
  glm::vec3 Normal;
  glm::vec2 Uv;
};

// Smooth normals from the triangles, for meshes whose own normals do not match their vertices.
std::vector<glm::vec3> NormalsFromTriangles(const Engine::Mesh& mesh) {
  std::vector<glm::vec3> normals(mesh.Vertices.size(), glm::vec3(0));
  // The bound skips an incomplete last triple: 7 indices give two triangles. The indices are used
  // unchecked, which is why Get validates before it uploads.
  for (std::size_t i = 0; i + 2 < mesh.Triangles.size(); i += 3) {
    const auto a = static_cast<std::size_t>(mesh.Triangles[i]);
    const auto b = static_cast<std::size_t>(mesh.Triangles[i + 1]);
    const auto c = static_cast<std::size_t>(mesh.Triangles[i + 2]);
    // The cross product is twice the triangle's area long, so large triangles weigh more in a
    // shared vertex's normal.
    const glm::vec3 face = glm::cross(mesh.Vertices[b] - mesh.Vertices[a], mesh.Vertices[c] - mesh.Vertices[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  // A vertex in no triangle, or one whose faces cancel out, sums to zero; normalising that would
  // give NaN, so it points up instead.
  for (glm::vec3& n : normals) n = glm::dot(n, n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
  return normals;
}

std::vector<Vertex> Interleave(const Engine::Mesh& mesh) {
  const bool ownNormals = mesh.Normals.size() == mesh.Vertices.size();
  const std::vector<glm::vec3> rebuilt = ownNormals ? std::vector<glm::vec3>() : NormalsFromTriangles(mesh);
  const std::vector<glm::vec3>& normals = ownNormals ? mesh.Normals : rebuilt;
  const bool hasUv = mesh.UV.size() == mesh.Vertices.size();
  std::vector<Vertex> vertices(mesh.Vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    vertices[i] = {mesh.Vertices[i], normals[i], hasUv ? mesh.UV[i] : glm::vec2(0)};
  }
  return vertices;
}

}  // namespace

MeshCache::~MeshCache() {
  for (auto& [id, entry] : _Entries) Free(entry.Gpu);
}

const GpuMesh* MeshCache::Get(const Engine::Mesh& mesh) {
  // A new entry starts at Version 0 and unusable, so the first upload relies on mesh.Version() not
  // being 0.
  Entry& entry = _Entries[mesh.InstanceId()];
  entry.LastFrame = _Frame;
  if (entry.Version != mesh.Version()) {
    // Stored before validation, so a bad version is checked once and then skipped. Its old buffers
    // stay in the entry for the next good version to refill.
    entry.Version = mesh.Version();
    const char* context = mesh.Name.empty() ? "(made in code)" : mesh.Name.c_str();
    entry.Usable = !mesh.Triangles.empty() && mesh.Validate(context);
    if (entry.Usable) {
      mesh.ValidateSubMeshes(context);  // the error line; SubMeshAt already empties bad slots
      Upload(mesh, entry);
    }
  }
  // The pointer survives later insertions, since unordered_map does not move its elements, but not
  // the eviction of its entry in EndFrame.
  return entry.Usable ? &entry.Gpu : nullptr;
}

void MeshCache::Upload(const Engine::Mesh& mesh, Entry& entry) {
  GpuMesh& gpu = entry.Gpu;
  const bool fresh = gpu.VertexArray == 0;
  if (fresh) {
    glGenVertexArrays(1, &gpu.VertexArray);
    glGenBuffers(1, &gpu.VertexBuffer);
    glGenBuffers(1, &gpu.IndexBuffer);
  }
  const std::vector<Vertex> vertices = Interleave(mesh);
  // The vertex array records the index buffer and attribute pointers set while it is bound, so it
  // is bound first and released at the end.
  glBindVertexArray(gpu.VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.VertexBuffer);
  // A mesh edited once is likely to be edited again (a car taking hits).
  const GLenum usage = fresh ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), usage);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.IndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Triangles.size() * sizeof(std::int32_t)),
               mesh.Triangles.data(), usage);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, Uv)));
  glBindVertexArray(0);
  gpu.IndexCount = static_cast<GLsizei>(mesh.Triangles.size());
  gpu.Slots.resize(static_cast<std::size_t>(mesh.SubMeshCount()));
  for (int slot = 0; slot < mesh.SubMeshCount(); ++slot) {
    const Engine::SubMesh run = mesh.SubMeshAt(slot);
    // Triangles become indices: a run from triangle 10 with 4 triangles is stored as first index
    // 30, count 12.
    gpu.Slots[static_cast<std::size_t>(slot)] = {run.FirstTriangle * 3, run.TriangleCount * 3};
  }
  ++_Uploads;
}

void MeshCache::EndFrame(std::uint32_t framesUnused) {
  _Uploads = 0;
  // GpuMesh has no destructor that frees GL objects, so the callback has to.
  EvictUnused(_Entries, _Frame, framesUnused, [](Entry& entry) { Free(entry.Gpu); });
}

// Zeroing the names makes a repeated call do nothing and a later Upload create new objects.
void MeshCache::Free(GpuMesh& gpu) {
  if (gpu.VertexArray) glDeleteVertexArrays(1, &gpu.VertexArray);
  if (gpu.VertexBuffer) glDeleteBuffers(1, &gpu.VertexBuffer);
  if (gpu.IndexBuffer) glDeleteBuffers(1, &gpu.IndexBuffer);
  gpu = {};
}

}  // namespace EngineBackends
