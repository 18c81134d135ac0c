#pragma once
// A strip left behind a moving object (skid marks, streaks): points laid as the object moves,
// each fading over its lifetime, kept in a fixed ring so a trail never allocates once enabled.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/Render/Material.h"
#include "Engine/Render/RibbonRing.h"
#include "Engine/Scene/Component.h"

namespace Engine {

/// While enabled on an active object it ages its points each frame (scaled game time, so a
/// paused game freezes the mark), drops those older than Time, lays a new point wherever the
/// object has moved MinVertexDistance from the last one while Emitting, and after all updates
/// submits the strip to the render world. Switching Emitting off keeps the points already laid:
/// they fade and go as their lifetime ends. A ring that is full drops its oldest point.
///
/// Out-of-range or non-finite authored values are clamped into range with one error line: from
/// a data file as it is read (naming the file), otherwise when the trail is enabled (naming the
/// object). A non-finite object position lays no point.
class TrailRenderer final : public Component {
 public:
  float Time = 5;                  ///< s a point lives, 0.01..1e5
  float MinVertexDistance = 0.1f;  ///< m the object moves before a new point, 0.001..1e4
  float WidthStart = 0.25f;        ///< m across the strip at a new point, 0..1e4
  float WidthEnd = 0.25f;          ///< m across at the end of a point's life, 0..1e4
  glm::vec4 ColorStart{1};         ///< RGBA each 0..1 at a new point, encoded like Material::Color
  glm::vec4 ColorEnd{1, 1, 1, 0};  ///< RGBA each 0..1 at the end of a point's life
  bool Emitting = true;            ///< lays new points as the object moves
  std::int32_t MaxPoints = 256;    ///< points kept, 2..100000
  /// World direction the strip's face points to (lying flat on ground with normal up); zero:
  /// the strip turns to face the camera.
  glm::vec3 Normal{0, 1, 0};
  float TileLength = 0;  ///< m of strip per repeat of the material's texture, 0..1e4; 0 stretches it once
  Handle<Engine::Material> Material;

  void Reflect(FieldVisitor& visitor) override;
  std::string OnLoaded() override { return ClampSettings(); }
  /// Checks the settings and sizes the ring; the points laid before are kept.
  void OnEnable() override;
  void OnUpdate() override;
  void OnAfterUpdate() override;

  /// Drops every point at once; the next update starts a new strip at the object.
  void Clear();
  /// The points, oldest first, with their current width and colour.
  const RibbonRing& Points() const { return _Ring; }
  /// s since the i-th point (oldest first) was laid; i < Points().Size().
  float PointAge(std::size_t i) const;

 private:
  std::string ClampSettings();
  void Reserve();
  void DropExpired(float now);
  void LayPoint(float now);
  void Shade(float now);
  float Now() const;

  RibbonRing _Ring{2};
  std::vector<float> _Births;  // game time each point was laid, indexed alongside the ring
  std::size_t _FirstBirth = 0;
};

}  // namespace Engine
