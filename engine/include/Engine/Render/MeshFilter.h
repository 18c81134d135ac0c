#pragma once
// Gives a scene object its mesh.

#include <memory>

#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class MeshFilter : public Component {
 public:
  Handle<Mesh> SharedMesh;  ///< the authored mesh asset

  void Reflect(FieldVisitor& visitor) override;

  /// The mesh to edit: on first use a private copy of SharedMesh owned by this filter, which then
  /// becomes the filter's mesh. nullptr when there is no mesh at all.
  Mesh* GetMesh();
  /// The private copy if one was made, else the shared mesh (what renderers and colliders draw).
  Mesh* CurrentMesh() const;
  bool HasPrivateMesh() const { return static_cast<bool>(_Private); }

 private:
  std::unique_ptr<Mesh> _Private;
};

}  // namespace Engine
