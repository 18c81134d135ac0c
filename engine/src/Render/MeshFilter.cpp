/*
 * Hands out either the shared mesh or a private copy of it, made by the first GetMesh call and
 * preferred by both getters while it exists.
 */
#include "Engine/Render/MeshFilter.h"

namespace Engine {

void MeshFilter::Reflect(FieldVisitor& v) { v.Visit("SharedMesh", SharedMesh); }

Mesh* MeshFilter::GetMesh() {
  if (_Private) return _Private.get();
  Mesh* shared = SharedMesh.Get();
  if (!shared) return nullptr;
  _Private = std::make_unique<Mesh>();
  _Private->Name = shared->Name + " (instance)";
  _Private->CopyFrom(*shared);
  return _Private.get();
}

Mesh* MeshFilter::CurrentMesh() const { return _Private ? _Private.get() : SharedMesh.Get(); }

}  // namespace Engine
