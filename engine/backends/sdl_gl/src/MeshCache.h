#pragma once
// GPU copies of meshes: uploaded on first draw, uploaded again when the mesh's Version moves
// (dents), dropped once no renderer has drawn them for a while.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

namespace Engine {
class Mesh;
}

namespace EngineBackends {

/// One slot's run of the index buffer.
struct GpuRange {
  GLsizei FirstIndex = 0;
  GLsizei IndexCount = 0;  ///< 0 for a slot that draws nothing
};

struct GpuMesh {
  GLuint VertexArray = 0;
  GLuint VertexBuffer = 0;
  GLuint IndexBuffer = 0;
  GLsizei IndexCount = 0;
  std::vector<GpuRange> Slots;  ///< by slot, Mesh::SubMeshCount() of them
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  /// The GPU copy of `mesh` as of its current Version, sent once per Version however many
  /// renderers ask; nullptr for a mesh without triangles or one that fails Mesh::Validate (one
  /// error line per bad version, not one per frame). Slots failing Mesh::ValidateSubMeshes get
  /// an empty run. Missing or mismatched normals are rebuilt from the triangles for the copy.
  const GpuMesh* Get(const Engine::Mesh& mesh);
  /// Ends a frame: copies not asked for during the last `framesUnused` frames are freed.
  void EndFrame(std::uint32_t framesUnused = 240);
  /// Meshes sent to the GPU since the last EndFrame, for the renderer's statistics.
  int Uploads() const { return _Uploads; }

 private:
  struct Entry {
    GpuMesh Gpu;
    std::uint64_t Version = 0;
    std::uint64_t LastFrame = 0;
    bool Usable = false;
  };
  void Upload(const Engine::Mesh& mesh, Entry& entry);
  static void Free(GpuMesh& gpu);

  // Keyed by instance id: ids are never reused, so a new mesh at a freed address is never
  // mistaken for the old one.
  std::unordered_map<std::uint64_t, Entry> _Entries;
  std::uint64_t _Frame = 0;
  int _Uploads = 0;
};

}  // namespace EngineBackends
