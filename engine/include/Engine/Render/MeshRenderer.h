#pragma once
// Draws the mesh of its object's MeshFilter with a list of materials.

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
class MeshRenderer final : public Component {
 public:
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
  std::optional<glm::vec4> _EmissionOverride;
  bool _Visible = false;
};

}  // namespace Engine
