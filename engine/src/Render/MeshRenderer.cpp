#include "Engine/Render/MeshRenderer.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Render/Frustum.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

void MeshRenderer::Reflect(FieldVisitor& v) {
  v.Visit("Materials", Materials);
  v.Visit("CastShadows", CastShadows);
}

void MeshRenderer::OnEnable() { GetScene().GetRuntime().Render().AddRenderer(*this); }

void MeshRenderer::OnDisable() {
  _Visible = false;
  GetScene().GetRuntime().Render().RemoveRenderer(*this);
}

void MeshRenderer::SetEmissionOverride(const glm::vec4& color) {
  if (!IsFinite(glm::vec3(color)) || !IsFinite(color.a)) {
    Log::Error("MeshRenderer on \"{}\": emission override ({}, {}, {}, {}) refused: not finite", GetSceneObject().Name,
               color.r, color.g, color.b, color.a);
    return;
  }
  _EmissionOverride = color;
}

Mesh* MeshRenderer::DrawnMesh() const {
  const auto* filter = GetComponent<MeshFilter>();
  return filter ? filter->CurrentMesh() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
  const Mesh* mesh = DrawnMesh();
  if (!mesh) return {GetTransform().Position(), glm::vec3(0)};
  return WorldBoundsOf(*mesh);
}

Bounds MeshRenderer::WorldBoundsOf(const Mesh& mesh) const {
  return TransformBounds(mesh.GetBounds(), GetTransform().LocalToWorld());
}

}  // namespace Engine
