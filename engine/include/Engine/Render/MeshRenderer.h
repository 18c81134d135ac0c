#pragma once
// Draws the mesh of its object's MeshFilter with a list of materials.

#include <memory>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"

namespace Engine {

/// Enabled renderers on active objects are registered with the render world, which decides
/// their visibility every frame, headless too. Without a MeshFilter, or with one whose mesh is
/// absent or has no triangles, it draws nothing and is never visible.
///
/// Sub-mesh i of the mesh draws with slot i: its private copy, else Materials[i], else the
/// backend's default look; materials past the mesh's slots are unused. Private copies and hidden
/// slots are run-time state: a clone starts with neither.
class MeshRenderer final : public Component {
 public:
  /// Slots a renderer takes, 0..MaxSlots-1; others are refused with an error line.
  static constexpr int MaxSlots = 256;

  std::vector<Handle<Material>> Materials;  ///< shared materials by slot; absent entries draw with the backend's default
  bool CastShadows = true;                  ///< whether it shades what lies behind it from a light

  void Reflect(FieldVisitor& visitor) override;
  void OnEnable() override;
  /// Unregisters; a disabled renderer is not visible.
  void OnDisable() override;

  /// An emission colour (RGB 0.., encoded like Material::Emission) for this renderer only,
  /// drawn instead of its materials' own; the shared materials stay untouched. A colour with a
  /// non-finite component is refused with an error line and the previous override stays.
  void SetEmissionOverride(const glm::vec4& color);
  void ClearEmissionOverride() { _EmissionOverride.reset(); }
  const std::optional<glm::vec4>& EmissionOverride() const { return _EmissionOverride; }

  /// What `slot` draws with: its private copy if one was made, else Materials[slot]; nullptr (the
  /// backend's default look) when it has neither or the slot is out of range.
  Material* DrawnMaterial(int slot) const;
  /// This renderer's own copy of what `slot` draws with (a default material when it has none),
  /// made on the first call and kept until SetMaterial replaces it; editing it leaves the shared
  /// asset and every other renderer alone. nullptr with an error line for a bad slot.
  Material* MaterialInstance(int slot);
  /// Puts `material` (nullptr: the backend's default) in `slot` on this renderer only, growing
  /// Materials as needed and dropping the slot's private copy. A bad slot: an error line, no change.
  void SetMaterial(int slot, Material* material);
  /// A hidden slot draws nothing and casts no shadow; the others draw on. All slots start shown.
  /// A bad slot: an error line, no change.
  void SetSlotVisible(int slot, bool visible);
  /// False only for a slot hidden through SetSlotVisible.
  bool IsSlotVisible(int slot) const;

  /// The mesh drawn: the MeshFilter's CurrentMesh on the same object; nullptr without one.
  Mesh* DrawnMesh() const;
  /// The drawn mesh's bounds moved to world space: the axis-aligned box around its eight
  /// transformed corners. A zero-size box at the object's position when there is no mesh.
  Bounds WorldBounds() const;
  /// True when an enabled camera on an active object had WorldBounds in its view at the last
  /// presentation. Read-only; false before the first presentation and while disabled.
  bool IsVisible() const { return _Visible; }

 private:
  friend class RenderWorld;
  Bounds WorldBoundsOf(const Mesh& mesh) const;  // the presentation has the mesh already
  bool CheckSlot(int slot, const char* action) const;
  std::optional<glm::vec4> _EmissionOverride;
  std::vector<std::unique_ptr<Material>> _Instances;  // by slot; null where the slot has no copy
  std::vector<bool> _HiddenSlots;                     // by slot; missing entries are shown
  bool _Visible = false;
};

}  // namespace Engine
