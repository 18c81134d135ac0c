#pragma once
// The render-side state the game reads: which renderers are visible to the enabled cameras.

#include <span>
#include <vector>

#include "Engine/Render/Frustum.h"
#include "Engine/Runtime.h"

namespace Engine {

class Camera;
class Light;
class MeshRenderer;

/// Owned by the runtime. Computes visibility after each frame's updates, headless too; the
/// windowed backend draws from the same lists.
///
/// The lists hold exactly the enabled renderers, cameras and lights on active objects, in the
/// order they were enabled: the components register and unregister themselves as they are
/// enabled and disabled (destruction disables first), so nothing searches the scene per frame.
/// A span read from them is good until the next component is enabled or disabled.
class RenderWorld final : public System {
 public:
  explicit RenderWorld(Runtime& runtime);
  ~RenderWorld() override;

  /// Each renderer's IsVisible becomes whether its world bounds meet the view of at least one
  /// registered camera; with no camera nothing is visible. Cameras report bad settings here.
  void Present() override;

  std::span<MeshRenderer* const> Renderers() const { return _Renderers; }
  /// In registration order; the backend draws them by Camera::Depth.
  std::span<Camera* const> Cameras() const { return _Cameras; }
  std::span<Light* const> Lights() const { return _Lights; }

  // Registration, called by the components. Adding twice or removing an unknown one does nothing.
  void AddRenderer(MeshRenderer& renderer);
  void RemoveRenderer(MeshRenderer& renderer);
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera);
  void AddLight(Light& light);
  void RemoveLight(Light& light);

 private:
  Runtime& _Runtime;
  std::vector<MeshRenderer*> _Renderers;
  std::vector<Camera*> _Cameras;
  std::vector<Light*> _Lights;
  std::vector<Frustum> _Frusta;  // per frame, kept to reuse its storage
};

}  // namespace Engine
