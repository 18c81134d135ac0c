/*
 * Turns the camera's settings and transform into view and projection matrices and a culling
 * frustum, and keeps the camera registered with the render world while it is enabled. The
 * projection and the settings check both go through UsableLens, which clamps into a copy, so the
 * fields themselves keep the values they were given.
 */
#include "Engine/Render/Camera.h"

#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "RenderChecks.h"

namespace Engine {

void Camera::Reflect(FieldVisitor& v) {
  v.Visit("FieldOfView", FieldOfView);
  v.Visit("NearClipPlane", NearClipPlane);
  v.Visit("FarClipPlane", FarClipPlane);
  v.Visit("Aspect", Aspect);
  v.Visit("Depth", Depth);
}

void Camera::OnEnable() { GetScene().GetRuntime().Render().AddCamera(*this); }
void Camera::OnDisable() { GetScene().GetRuntime().Render().RemoveCamera(*this); }

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // Only position and rotation enter the pose, so a scaled transform does not stretch the view.
  const glm::mat4 pose = glm::translate(glm::mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
  const Lens lens = UsableLens(nullptr);
  // Left-handed: view space already has +z ahead, as OpenGL's normalised device space does.
  return glm::perspectiveLH_NO(glm::radians(lens.FieldOfView), lens.Aspect, lens.Near, lens.Far);
}

Frustum Camera::WorldFrustum() const { return Frustum::FromViewProjection(ProjectionMatrix() * ViewMatrix()); }

void Camera::CheckSettings() {
  std::string issues;
  UsableLens(&issues);
  if (issues.empty()) {
    // Good settings rearm the report. While they stay bad, only the first check logs.
    _ReportedBadSettings = false;
  } else if (!_ReportedBadSettings) {
    _ReportedBadSettings = true;
    Log::Error("Camera on \"{}\": {}", GetSceneObject().Name, issues);
  }
}

Camera::Lens Camera::UsableLens(std::string* issues) const {
  std::string found;
  // Upper limits keep the projection terms (2·far·near) finite.
  Lens lens;
  lens.FieldOfView = RenderChecks::Clamped(FieldOfView, 1.0f, 179.0f, "FieldOfView", found);
  // Near must be settled before far, whose lower limit is built on it: a near plane at 0.1 puts
  // far at 0.1002 or beyond.
  lens.Near = RenderChecks::Clamped(NearClipPlane, 1e-4f, 1e6f, "NearClipPlane", found);
  // A far plane at or before the near one would turn the volume inside out.
  lens.Far = RenderChecks::Clamped(FarClipPlane, lens.Near * 1.001f + 1e-4f, 1e9f, "FarClipPlane", found);
  lens.Aspect = RenderChecks::Clamped(Aspect, 1e-3f, 1e3f, "Aspect", found);
  if (issues) *issues = std::move(found);
  return lens;
}

}  // namespace Engine
