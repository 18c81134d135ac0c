#include "Engine/Render/RenderWorld.h"

#include <algorithm>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"

namespace Engine {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

}  // namespace

RenderWorld::RenderWorld(Runtime& runtime) : _Runtime(runtime) {}
RenderWorld::~RenderWorld() = default;

void RenderWorld::Present() {
  _Frusta.clear();
  for (Camera* camera : _Cameras) {
    camera->CheckSettings();
    _Frusta.push_back(camera->WorldFrustum());
  }
  for (MeshRenderer* renderer : _Renderers) {
    bool visible = false;
    const Mesh* mesh = renderer->DrawnMesh();
    if (!_Frusta.empty() && mesh && !mesh->Triangles.empty()) {
      const Bounds bounds = renderer->WorldBounds();
      visible = std::any_of(_Frusta.begin(), _Frusta.end(), [&](const Frustum& f) { return f.Intersects(bounds); });
    }
    renderer->_Visible = visible;
  }
}

// Removal keeps the order of the rest, so drawing stays repeatable.
void RenderWorld::AddRenderer(MeshRenderer& renderer) { AddOnce(_Renderers, renderer); }
void RenderWorld::RemoveRenderer(MeshRenderer& renderer) { std::erase(_Renderers, &renderer); }
void RenderWorld::AddCamera(Camera& camera) { AddOnce(_Cameras, camera); }
void RenderWorld::RemoveCamera(Camera& camera) { std::erase(_Cameras, &camera); }
void RenderWorld::AddLight(Light& light) { AddOnce(_Lights, light); }
void RenderWorld::RemoveLight(Light& light) { std::erase(_Lights, &light); }

}  // namespace Engine
