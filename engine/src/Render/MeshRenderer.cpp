/*
 * Keeps a mesh renderer's materials, per-slot hiding and emission override, and answers what is to
 * be drawn and where. Registration with the render world follows enable and disable, and that
 * world then sets the visibility flag while presenting. A slot can hold a shared material and a
 * private instance, and the instance wins. Per-slot lists grow on demand, so they can have
 * different lengths and reads past an end fall back to a default.
 */
#include "Engine/Render/MeshRenderer.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Reflect/CopyVisitor.h"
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
  // Present updates the flag on registered renderers alone, so without this a disabled one would
  // keep its last value.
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

namespace {

// Through the reflection declaration, so a field added to Material is copied too.
std::unique_ptr<Material> CopyOf(Material* source) {
  // A null source gives a default material, so the caller gets an instance to edit even for an
  // empty slot.
  auto copy = std::make_unique<Material>();
  if (!source) return copy;
  FieldTape tape;
  FieldCaptureVisitor capture(tape);
  source->Reflect(capture);
  FieldApplyVisitor apply(tape, nullptr);
  copy->Reflect(apply);
  copy->Name = source->Name + " (instance)";
  return copy;
}

template <class T>
void GrowTo(std::vector<T>& items, int slot) {
  if (static_cast<int>(items.size()) <= slot) items.resize(static_cast<std::size_t>(slot) + 1);
}

}  // namespace

bool MeshRenderer::CheckSlot(int slot, const char* action) const {
  if (slot >= 0 && slot < MaxSlots) return true;
  Log::Error("MeshRenderer on \"{}\": {} refused: slot {} outside 0..{}", GetSceneObject().Name, action, slot,
             MaxSlots - 1);
  return false;
}

Material* MeshRenderer::DrawnMaterial(int slot) const {
  if (slot < 0) return nullptr;
  const auto index = static_cast<std::size_t>(slot);
  if (index < _Instances.size() && _Instances[index]) return _Instances[index].get();
  return index < Materials.size() ? Materials[index].Get() : nullptr;
}

Material* MeshRenderer::MaterialInstance(int slot) {
  if (!CheckSlot(slot, "material instance")) return nullptr;
  GrowTo(_Instances, slot);
  // Taken after GrowTo, since the resize can move the elements.
  std::unique_ptr<Material>& instance = _Instances[static_cast<std::size_t>(slot)];
  // While the instance is empty, DrawnMaterial falls through to the shared material, which becomes
  // the source of the copy.
  if (!instance) instance = CopyOf(DrawnMaterial(slot));
  return instance.get();
}

void MeshRenderer::SetMaterial(int slot, Material* material) {
  if (!CheckSlot(slot, "set material")) return;
  GrowTo(Materials, slot);
  Materials[static_cast<std::size_t>(slot)] = material;
  // DrawnMaterial prefers the instance, so leaving it would hide the new material. Pointers got
  // earlier from MaterialInstance for this slot dangle after this.
  if (static_cast<std::size_t>(slot) < _Instances.size()) _Instances[static_cast<std::size_t>(slot)].reset();
}

void MeshRenderer::SetSlotVisible(int slot, bool visible) {
  if (!CheckSlot(slot, "slot visibility")) return;
  GrowTo(_HiddenSlots, slot);
  // Stored as hidden rather than visible, so the false entries that GrowTo adds mean visible:
  // hiding slot 2 first leaves 0 and 1 shown.
  _HiddenSlots[static_cast<std::size_t>(slot)] = !visible;
}

bool MeshRenderer::IsSlotVisible(int slot) const {
  return slot < 0 || static_cast<std::size_t>(slot) >= _HiddenSlots.size() ||
         !_HiddenSlots[static_cast<std::size_t>(slot)];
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
