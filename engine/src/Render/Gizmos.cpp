#include "Engine/Render/Gizmos.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "Engine/Core/MathUtil.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

void GizmoSink::Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
  if (!IsFinite(from) || !IsFinite(to)) return;
  _Segments.push_back({from, to, color});
}

void GizmoSink::Ray(const glm::vec3& from, const glm::vec3& direction, const glm::vec4& color) {
  Line(from, from + direction, color);
}

void GizmoSink::WireSphere(const glm::vec3& center, float radius, const glm::vec4& color) {
  if (!IsFinite(center) || !(radius >= 0.0f) || !IsFinite(radius)) return;
  // Point k of the circle in the plane of axes a and b.
  const auto at = [&](int k, int a, int b) {
    const float angle = glm::two_pi<float>() * static_cast<float>(k) / SphereSegments;
    glm::vec3 p = center;
    p[a] += radius * std::cos(angle);
    p[b] += radius * std::sin(angle);
    return p;
  };
  static constexpr int Planes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (const auto& plane : Planes) {
    for (int k = 0; k < SphereSegments; ++k) {
      _Segments.push_back({at(k, plane[0], plane[1]), at(k + 1, plane[0], plane[1]), color});
    }
  }
}

void CollectGizmos(const Scene& scene, const SceneObject* selected, GizmoSink& sink) {
  sink.Clear();
  for (const auto& object : scene.Objects()) {
    if (!object->ActiveInHierarchy()) continue;
    bool knownSelected = false;
    bool isSelected = false;
    for (const auto& component : object->Components()) {
      const auto* source = dynamic_cast<const IGizmoSource*>(component.get());
      if (!source || !component->Enabled()) continue;
      if (!knownSelected) {
        isSelected = selected && object->GetTransform().IsChildOf(selected->GetTransform());
        knownSelected = true;
      }
      source->DrawGizmos(sink, isSelected);
    }
  }
}

bool ProjectSegment(const glm::mat4& viewProjection, glm::vec2 screenSize, const GizmoSegment& segment,
                    ScreenSegment& out) {
  if (!(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) return false;
  glm::vec4 a = viewProjection * glm::vec4(segment.From, 1.0f);
  glm::vec4 b = viewProjection * glm::vec4(segment.To, 1.0f);
  // In OpenGL clip space a point is in front of the near plane while z + w >= 0.
  const float da = a.z + a.w;
  const float db = b.z + b.w;
  if (da < 0.0f && db < 0.0f) return false;
  if (da < 0.0f) a = a + (b - a) * (da / (da - db));
  if (db < 0.0f) b = b + (a - b) * (db / (db - da));
  // On the near plane w equals the near distance, so the divisions below are safe unless the
  // near distance itself is zero, which the camera never allows.
  if (!(a.w > 0.0f) || !(b.w > 0.0f)) return false;
  const auto toScreen = [&](const glm::vec4& clip) {
    const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    return glm::vec2((ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y);
  };
  out = {toScreen(a), toScreen(b), segment.Color};
  return true;
}

}  // namespace Engine
