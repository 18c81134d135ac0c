#include "Engine/Render/RenderWorld.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"

namespace Engine {

namespace {

bool FiniteColor(const glm::vec4& color) { return IsFinite(glm::vec3(color)) && IsFinite(color.a); }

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
      const Bounds bounds = renderer->WorldBoundsOf(*mesh);
      visible = std::any_of(_Frusta.begin(), _Frusta.end(), [&](const Frustum& f) { return f.Intersects(bounds); });
    }
    renderer->_Visible = visible;
  }
  PresentDraws();
}

void RenderWorld::PresentDraws() {
  _Billboards.Flip();
  _Ribbons.Flip();
  _Texts.Flip();
  if (_DroppedDraws == 0) {
    _ReportedDrops = false;
    return;
  }
  // Effects submit every frame: one line when drops start, not one per frame.
  if (!_ReportedDrops) {
    Log::Error("RenderWorld: {} draw submission{} dropped: non-finite values, negative sizes or mismatched lists",
               _DroppedDraws, _DroppedDraws == 1 ? "" : "s");
  }
  _ReportedDrops = true;
  _DroppedDraws = 0;
}

void RenderWorld::SubmitBillboard(const glm::vec3& position, float size, const glm::vec4& color) {
  if (!IsFinite(position) || !IsFinite(size) || size < 0 || !FiniteColor(color)) {
    ++_DroppedDraws;
    return;
  }
  _Billboards.Pending.push_back({position, size, color});
}

void RenderWorld::SubmitRibbon(std::span<const glm::vec3> points, std::span<const float> widths,
                               std::span<const glm::vec4> colors) {
  const bool countsAgree = widths.size() == points.size() && colors.size() == points.size();
  const bool finite = countsAgree && std::all_of(points.begin(), points.end(), [](const glm::vec3& p) { return IsFinite(p); }) &&
                      std::all_of(widths.begin(), widths.end(), [](float w) { return IsFinite(w) && w >= 0; }) &&
                      std::all_of(colors.begin(), colors.end(), FiniteColor);
  if (!finite) {
    ++_DroppedDraws;
    return;
  }
  if (points.size() < 2) return;
  RibbonDraw& ribbon = _Ribbons.Pending.emplace_back();
  ribbon.Points.assign(points.begin(), points.end());
  ribbon.Widths.assign(widths.begin(), widths.end());
  ribbon.Colors.assign(colors.begin(), colors.end());
}

void RenderWorld::SubmitText3D(const glm::vec3& position, const glm::quat& rotation, std::string_view text, float size,
                               const glm::vec4& color) {
  if (!IsFinite(position) || !IsFinite(rotation) || !IsFinite(size) || size < 0 || !FiniteColor(color)) {
    ++_DroppedDraws;
    return;
  }
  if (text.empty()) return;
  _Texts.Pending.push_back({position, glm::normalize(rotation), std::string(text), size, color});
}

// Removal keeps the order of the rest, so drawing stays repeatable.
void RenderWorld::AddRenderer(MeshRenderer& renderer) { AddOnce(_Renderers, renderer); }
void RenderWorld::RemoveRenderer(MeshRenderer& renderer) { std::erase(_Renderers, &renderer); }
void RenderWorld::AddCamera(Camera& camera) { AddOnce(_Cameras, camera); }
void RenderWorld::RemoveCamera(Camera& camera) { std::erase(_Cameras, &camera); }
void RenderWorld::AddLight(Light& light) { AddOnce(_Lights, light); }
void RenderWorld::RemoveLight(Light& light) { std::erase(_Lights, &light); }

}  // namespace Engine
