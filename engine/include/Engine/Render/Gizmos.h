#pragma once
// World-space developer drawing: components describe lines, rays and wire spheres into a sink,
// and the developer overlay projects what was recorded through the main camera.

#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine {

class Scene;
class SceneObject;

/// One coloured line in world space.
struct GizmoSegment {
  glm::vec3 From{0};   ///< m, world
  glm::vec3 To{0};     ///< m, world
  glm::vec4 Color{1};  ///< RGBA each 0..1
};

/// One recorded line after projection, in screen pixels (x right, y down from the top-left).
struct ScreenSegment {
  glm::vec2 From{0};
  glm::vec2 To{0};
  glm::vec4 Color{1};
};

/// Records segments as plain values; Clear keeps the storage, so a sink reused every frame
/// allocates nothing once it has grown to a frame's worth. Shapes with a non-finite point,
/// direction or radius, or a negative radius, are left out silently: a developer drawing must
/// never disturb the game, and the component's own checks report bad state.
class GizmoSink {
 public:
  static constexpr int SphereSegments = 16;  ///< segments per circle of a wire sphere

  void Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color);
  /// A line from `from` to `from + direction` (m).
  void Ray(const glm::vec3& from, const glm::vec3& direction, const glm::vec4& color);
  /// Three circles of `radius` m around `center`, one in each axis plane.
  void WireSphere(const glm::vec3& center, float radius, const glm::vec4& color);

  void Clear() { _Segments.clear(); }
  std::span<const GizmoSegment> Segments() const { return _Segments; }

 private:
  std::vector<GizmoSegment> _Segments;
};

/// Implemented by components that can show their state in the world. `selected`: the object
/// picked in the developer overlay is the component's own object or one of its ancestors.
class IGizmoSource {
 public:
  virtual ~IGizmoSource() = default;
  virtual void DrawGizmos(GizmoSink& sink, bool selected) const = 0;
};

/// Clears `sink`, then records every active and enabled component of `scene` that implements
/// IGizmoSource, in object creation order. `selected` may be nullptr (nothing picked).
void CollectGizmos(const Scene& scene, const SceneObject* selected, GizmoSink& sink);

/// Projects `segment` through `viewProjection` (world to OpenGL clip space, as
/// Camera::ProjectionMatrix() * Camera::ViewMatrix()) onto a screen of `screenSize` px, cut where
/// it crosses the near plane. False, and `out` untouched, when it lies wholly behind the near
/// plane or the screen size is not positive; lines off the sides are left to the drawer's clip.
bool ProjectSegment(const glm::mat4& viewProjection, glm::vec2 screenSize, const GizmoSegment& segment,
                    ScreenSegment& out);

}  // namespace Engine
