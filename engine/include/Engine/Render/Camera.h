#pragma once
// A view into the scene: the windowed backend draws through it, and visibility is computed
// from its frustum headless too.

#include <string>

#include <glm/mat4x4.hpp>

#include "Engine/Render/Frustum.h"
#include "Engine/Scene/Component.h"

namespace Engine {

/// Looks along its object's +z (forward) with +y up. Enabled cameras on active objects are
/// registered with the render world while they are so.
class Camera final : public Component {
 public:
  float FieldOfView = 60;         ///< degrees, vertical, 1..179
  float NearClipPlane = 0.3f;     ///< m, above 0
  float FarClipPlane = 1000;      ///< m, beyond NearClipPlane
  float Aspect = 16.0f / 9.0f;    ///< width / height, above 0; the window backend keeps it at the window's
  int Depth = 0;                  ///< draw order: lower depths first, higher ones drawn over them

  void Reflect(FieldVisitor& visitor) override;
  void OnEnable() override;
  void OnDisable() override;

  /// World to view space: the camera at the origin, looking along +z, +x right, +y up (this
  /// frame's convention). The object's scale is ignored.
  glm::mat4 ViewMatrix() const;
  /// View space to OpenGL clip space (normalised x right, y up, z -1 at near to 1 at far). A
  /// triangle that faces the camera comes out clockwise on screen, as Mesh winds them. Fields
  /// out of range are used clamped into range (see CheckSettings).
  glm::mat4 ProjectionMatrix() const;
  /// The world-space volume this camera sees.
  Frustum WorldFrustum() const;
  /// Logs one error line naming the object when the fields go out of range, and again only
  /// after they were put right and went wrong once more. Run by the render world every frame.
  void CheckSettings();

 private:
  struct Lens {
    float FieldOfView, Near, Far, Aspect;
  };
  /// The fields clamped into range; the problems found go to `issues` when given.
  Lens UsableLens(std::string* issues) const;

  bool _ReportedBadSettings = false;
};

}  // namespace Engine
