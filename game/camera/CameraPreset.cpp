/*
 * Turns a preset's two authored marker poses into one view pose for a given vehicle size. Init
 * copies the marker poses into the preset and destroys the markers; it has to run before the pose
 * getters, which otherwise blend zero and identity defaults. GetLocalPosition and GetLocalRotation
 * share SizeFactor, so position and rotation stay in step as the size grows.
 */
#include "camera/CameraPreset.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "camera/CameraMath.h"

namespace Torvan {

// The poses filled by Init are left out, since they are derived from the marker nodes.
void CameraPreset::Reflect(Engine::FieldVisitor& v) {
  v.Visit("PresetName", PresetName);
  v.Visit("IsFirstPerson", IsFirstPerson);
  v.Visit("LookingBackLimitAngle", LookingBackLimitAngle);
  v.Visit("LookingBackXOffset", LookingBackXOffset);
  v.Visit("MinCameraLocalPosition", MinCameraLocalPosition);
  v.Visit("MaxCameraLocalPosition", MaxCameraLocalPosition);
  v.Visit("MinTargetVehicleSize", MinTargetVehicleSize);
  v.Visit("MaxTargetVehicleSize", MaxTargetVehicleSize);
  v.Visit("VelocityMultiplier", VelocityMultiplier);
  v.Visit("EnableGForceOffset", EnableGForceOffset);
  v.Visit("AccelerationGForceMultiplier", AccelerationGForceMultiplier);
  v.Visit("BrakeGForceMultiplier", BrakeGForceMultiplier);
  v.Visit("GForceLerp", GForceLerp);
  v.Visit("EnableRotation", EnableRotation);
  v.Visit("OnlyYRotation", OnlyYRotation);
  v.Visit("MinVerticalAngle", MinVerticalAngle);
  v.Visit("MaxVerticalAngle", MaxVerticalAngle);
  v.Visit("SetRotationSpeed", SetRotationSpeed);
  v.Visit("AdditionalRotationMultiplier", AdditionalRotationMultiplier);
  v.Visit("StandardFOV", StandardFOV);
  v.Visit("BoostFOV", BoostFOV);
  v.Visit("SpeedFOVOffset", SpeedFOVOffset);
  v.Visit("ChangeFovSpeed", ChangeFovSpeed);
  v.Visit("SplitScreenFOVMultiplayer", SplitScreenFOVMultiplayer);
  v.Visit("EnableShake", EnableShake);
  v.Visit("ShakeCameraRadius", ShakeCameraRadius);
  v.Visit("ShakeSpeed", ShakeSpeed);
  v.Visit("MinSpeedForStartShake", MinSpeedForStartShake);
  v.Visit("MaxSpeedForMaxShake", MaxSpeedForMaxShake);
}

namespace {

// Removes the marker's whole scene object, not just its transform. Null is accepted because
// markers are optional.
void DestroyMarker(Engine::Transform* marker) {
  if (marker) marker->GetScene().Destroy(marker->GetSceneObject());
}

}  // namespace

// Meant to run once: a second pass that found no markers would copy the small pose over the large
// one.
void CameraPreset::Init() {
  Engine::Transform* small = MinCameraLocalPosition.Get();
  Engine::Transform* large = MaxCameraLocalPosition.Get();
  if (IsFirstPerson) {
    DestroyMarker(small);
    DestroyMarker(large);
    return;
  }
  if (small) {
    GetMinLocalPosition = small->LocalPosition();
    GetMinLocalRotation = small->LocalRotation();
    DestroyMarker(small);
  }
  // Equal poses make the blend constant, so vehicle size has no effect. In the opposite case, with
  // just a large marker, the small pose stays at zero and identity.
  if (!large) {
    GetMaxLocalPosition = GetMinLocalPosition;
    GetMaxLocalRotation = GetMinLocalRotation;
    return;
  }
  GetMaxLocalPosition = large->LocalPosition();
  GetMaxLocalRotation = large->LocalRotation();
  DestroyMarker(large);
}

// With limits of 5 and 40 m, a 22.5 m vehicle gives 17.5 / 35 = 0.5. Infinity counts as small,
// just like NaN.
float CameraPreset::SizeFactor(float targetSize) const {
  if (!std::isfinite(targetSize)) return 0;
  // std::clamp requires its upper bound not to be below the lower one; the inner max guarantees
  // that even if the authored limits are swapped.
  const float size = std::clamp(targetSize, MinTargetVehicleSize, std::max(MinTargetVehicleSize, MaxTargetVehicleSize));
  const float range = MaxTargetVehicleSize - MinTargetVehicleSize;
  // Equal sizes would divide by zero; a vehicle at that size counts as small.
  return range > 0 ? MathExtentions::Clamp((size - MinTargetVehicleSize) / range) : 0;
}

glm::vec3 CameraPreset::GetLocalPosition(float targetSize) const {
  if (IsFirstPerson) return glm::vec3(0);
  const float t = SizeFactor(targetSize);
  // Halfway between z = -6 and z = -12 the view sits at z = -9.
  return GetMinLocalPosition + (GetMaxLocalPosition - GetMinLocalPosition) * t;
}

glm::quat CameraPreset::GetLocalRotation(float targetSize) const {
  if (IsFirstPerson) return glm::quat(1, 0, 0, 0);
  // Blends along the shorter arc, so markers whose quaternions differ in sign do not send the view
  // the long way round.
  return RotationLerp(GetMinLocalRotation, GetMaxLocalRotation, SizeFactor(targetSize));
}

}  // namespace Torvan
