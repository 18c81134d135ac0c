#pragma once
// One view of the follow camera: where the view node sits for small and large vehicles, how the
// rig turns, and the effect settings that ride on it.

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Engine/Reflect/FieldVisitor.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

/// A serialisable record; the camera holds an ordered list of them. The two markers are authored
/// as siblings of the view node so their local poses are poses of that node; Init reads and
/// destroys them once.
struct CameraPreset {
  // ---- authored ----
  /// Label for the designer.
  std::string PresetName;
  /// View from the car's first-person camera point instead of a chase pose.
  bool IsFirstPerson = false;
  /// deg, first person: largest yaw either side, > 0.
  float LookingBackLimitAngle = 170;
  /// m, first person: sideways shift of the yaw pivot at the largest yaw.
  float LookingBackXOffset = 0.15f;
  /// Marker node: view node pose for small vehicles; optional.
  Engine::Handle<Engine::Transform> MinCameraLocalPosition;
  /// Marker node: view node pose for large vehicles; optional (the small pose then serves all sizes).
  Engine::Handle<Engine::Transform> MaxCameraLocalPosition;
  /// m, vehicle size at or below which the small pose applies; < MaxTargetVehicleSize.
  float MinTargetVehicleSize = 5;
  /// m, vehicle size at or above which the large pose applies.
  float MaxTargetVehicleSize = 40;
  /// m at 100 m/s: how far ahead of the car the rig is pushed, >= 0.
  float VelocityMultiplier = 0;
  /// Pushes the view back on acceleration and forward on braking.
  bool EnableGForceOffset = false;
  /// m per (m/s per step) of smoothed speed gain.
  float AccelerationGForceMultiplier = 20;
  /// m per (m/s per step) of smoothed speed loss.
  float BrakeGForceMultiplier = 10;
  /// Per-step smoothing factor of the speed change, 0..1.
  float GForceLerp = 0.01f;
  /// The view turns with the car and can be dragged; false keeps the world's orientation.
  bool EnableRotation = false;
  /// The rig follows the car's heading only, never its pitch.
  bool OnlyYRotation = false;
  /// deg, lowest manual pitch.
  float MinVerticalAngle = -15;
  /// deg, highest manual pitch.
  float MaxVerticalAngle = 40;
  /// 1/s, rate of every rotation smoothing of the rig.
  float SetRotationSpeed = 5;
  /// Share 0..1 of the car's travel angle the chase view turns by.
  float AdditionalRotationMultiplier = 0.5f;
  /// deg, field of view without boost.
  float StandardFOV = 60;
  /// deg, field of view at full boost.
  float BoostFOV = 75;
  /// deg added at 100 m/s and above.
  float SpeedFOVOffset = 30;
  /// 1/s, rate of the field-of-view smoothing.
  float ChangeFovSpeed = 5;
  /// Field-of-view factor in split screen.
  float SplitScreenFOVMultiplayer = 0.66f;
  /// Jitters the shake node at speed.
  bool EnableShake = true;
  /// m, shake half-extents sideways (x) and vertically (y) at full shake.
  glm::vec2 ShakeCameraRadius{0.08f, 0.08f};
  /// m/s, shake travel speed at full shake.
  float ShakeSpeed = 1;
  /// m/s, speed at which shaking starts; < MaxSpeedForMaxShake.
  float MinSpeedForStartShake = 15;
  /// m/s, speed of full shake.
  float MaxSpeedForMaxShake = 60;

  // ---- filled by Init ----
  glm::vec3 GetMinLocalPosition{0};
  glm::quat GetMinLocalRotation{1, 0, 0, 0};
  glm::vec3 GetMaxLocalPosition{0};
  glm::quat GetMaxLocalRotation{1, 0, 0, 0};

  void Reflect(Engine::FieldVisitor& v);

  /// Copies the markers' local poses (small into large when the large one is missing) and
  /// destroys the marker objects. A first-person preset reads nothing and only destroys them.
  /// Without markers the pose stays zero / identity.
  void Init();
  /// m, view node local position for a vehicle of `targetSize` m: the small pose at or below
  /// MinTargetVehicleSize, the large one at or above MaxTargetVehicleSize, linear between.
  /// Zero for first person; a NaN size gives the small pose.
  glm::vec3 GetLocalPosition(float targetSize) const;
  /// View node local rotation for a vehicle size, blended like GetLocalPosition; identity for
  /// first person.
  glm::quat GetLocalRotation(float targetSize) const;

 private:
  /// 0 at the small pose, 1 at the large one.
  float SizeFactor(float targetSize) const;
};

}  // namespace Torvan
