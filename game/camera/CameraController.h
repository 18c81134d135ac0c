#pragma once
// The player's follow camera: a rig of nodes that follows the player's car through an ordered
// list of view presets, with dragging, looking back while reversing and soft preset changes.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Transform.h"
#include "Engine/UI/Button.h"
#include "camera/CameraPreset.h"
#include "player/InitializePlayer.h"

namespace Torvan {

class UserInput;

/// Sits on the rig's root, which it moves to the car's target point and turns every frame. The
/// rig must nest root → HorizontalRotation → VerticalRotation → CameraViewTransform →
/// CameraShakeTransform → MainCamera, with the presets' markers as siblings of the view node.
///
/// Bad input: an empty preset list, or one with only first-person presets, logs one error line
/// and disables the component (there is no view to fall back to). A stored preset index outside
/// the list is wrapped into it with one error line. Missing rig nodes are skipped where read.
/// Until a car is bound the per-frame and per-step work is skipped.
class CameraController : public InitializePlayer {
 public:
  // ---- authored ----
  /// The views the player cycles through; at least one must be third person.
  std::vector<CameraPreset> CameraPresets;
  /// Yaw pivot, child of the root.
  Engine::Handle<Engine::Transform> HorizontalRotation;
  /// Pitch pivot, child of the yaw pivot.
  Engine::Handle<Engine::Transform> VerticalRotation;
  /// View placement node; its local pose is the active preset's pose.
  Engine::Handle<Engine::Transform> CameraViewTransform;
  /// Node the shake jitters, child of the view node.
  Engine::Handle<Engine::Transform> CameraShakeTransform;
  /// The rendering camera, whose field of view the speed and boost widen.
  Engine::Handle<Engine::Camera> MainCamera;
  /// 1/s, rate of the soft transition between presets.
  float ChangeCameraSpeed = 5;
  /// s a manual view rotation is held after the last drag before automatic rotation resumes.
  float DellayAfterMouseMove = 5;
  /// Bit n = physics layer n: what blocks the view. The followed car's own body never does.
  std::int32_t ObstacleMask = 0;
  /// m kept between the view and an obstacle, >= 0.
  float DistanceToObstacle = 0.1f;
  /// Wind sound; optional.
  Engine::Handle<Engine::AudioSource> SpeedWindSource;
  /// m/s at which the wind starts.
  float WindSoundStartSpeed = 20;
  /// m/s of full wind.
  float WindSoundMaxSpeed = 100;
  /// Wind pitch at the start speed, 0..3.
  float WindSoundStartPitch = 0.4f;
  /// Wind pitch at full wind, 0..3.
  float WindSoundMaxPitch = 1.5f;
  /// Share 0..1 of a motorbike's lean the chase views that turn and pitch with the vehicle roll
  /// with while it is on its wheels, so the horizon tilts as the bike leans into a bend; 0 keeps
  /// it level. In the air, after a crash and for cars the view stays level.
  float BikeLeanShare = 0.5f;
  /// Player number in the stored preference key ("CameraIndex" + PlayerIndex), >= 0.
  std::int32_t PlayerIndex = 0;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Reads every preset's markers, selects preset 0 and snaps the rig to it.
  void OnCreate() override;
  /// Starts the first-frame routine: bind, place the rig, pick the driver, restore the preset.
  void OnStart() override;
  /// The speed-change filter.
  void OnPhysicsStep() override;
  /// Rotation targets, rig rotation and position, field of view, obstacles, effects.
  void OnAfterUpdate() override;
  void OnDestroy() override;

  /// Binds the car and moves the trailer subscription to it. Returns IsInitialized.
  bool Initialize(VehicleController* vehicle) override;

  /// World point the rig follows: the first-person camera point or the car's bounds centre;
  /// the rig's own position without a car. Computed at most once per frame.
  glm::vec3 TargetPoint();
  /// Selects the next preset (after the last comes the first), stores it, moves there softly.
  void SetNextCamera();
  /// Re-reads the active preset and restarts the soft transition.
  void SoftMoveCamera();
  /// Makes the indexed preset current (skipping a first person view the car cannot offer);
  /// with `fastCameraRotation` also snaps the rig to it.
  void UpdateActiveCamera(bool fastCameraRotation);
  /// Re-centres the rig after the car was reset.
  void OnResetCar();

  /// Moves the view in front of an obstacle between it and the root; true when it did.
  bool CheckObstacles();
  /// Shifts the view back on acceleration and forward on braking, when the preset asks.
  void ApplyGForce();
  /// Wind sound, then shake.
  void UpdateEffects();

  // ---- run-time state ----
  std::int32_t ActivePresetIndex() const { return _ActivePresetIndex; }
  /// The preset in use; nullptr before one is chosen or when the list is empty.
  const CameraPreset* ActivePreset() const {
    return _ActivePresetSlot >= 0 && _ActivePresetSlot < static_cast<std::int32_t>(CameraPresets.size())
               ? &CameraPresets[static_cast<std::size_t>(_ActivePresetSlot)]
               : nullptr;
  }
  float TargetHorizontalRotation() const { return _TargetHorizontalRotation; }  ///< deg
  float TargetVerticalRotation() const { return _TargetVerticalRotation; }      ///< deg
  float LimitedHorizontalRotation() const { return _LimitedHorizontalRotation; }  ///< deg
  float TimerAfterMouseMove() const { return _TimerAfterMouseMove; }            ///< s
  float CarSpeedDelta() const { return _CarSpeedDelta; }  ///< m/s per step
  float RayDistance() const { return _RayDistance; }      ///< m
  const glm::vec3& LocalCameraPos() const { return _LocalCameraPos; }
  const Engine::RaycastHit& RayHit() const { return _RayHit; }
  bool SoftMoveRunning() const { return static_cast<bool>(_SoftMoveCameraCoroutine); }
  /// A manual rotation is being held (first letter: Cyrillic Es).
  bool СameraWasRotatedManually() const { return _TimerAfterMouseMove > 0; }
  /// The preference key of this player's preset choice.
  std::string PreferenceKey() const { return "CameraIndex" + std::to_string(PlayerIndex); }

 private:
  Engine::Routine StartUp();
  Engine::Routine DoSoftMoveCamera();
  bool HasThirdPersonPreset() const;
  float VehicleSize() const;
  float DeltaTime() const;
  void UpdateRotationTargets(float dt);
  void UpdateAutomaticRotation();
  void RotateRig(float dt);
  glm::quat RigRotationGoal() const;
  /// The roll the chase view takes from a bound motorbike's lean; identity for a car.
  glm::quat BikeLean() const;
  void RotatePivots(float dt);
  void UpdateFieldOfView(float speedFactor, float dt);
  void UpdateWind();
  void UpdateShake(float dt);
  void Unsubscribe();

  std::int32_t _ActivePresetIndex = -1;
  std::int32_t _ActivePresetSlot = -1;  ///< index of ActivePreset, -1 for none
  std::uint64_t _CurrentFrame = 0;
  bool _HasTargetPoint = false;
  glm::vec3 _TargetPoint{0};
  float _TimerAfterMouseMove = 0;
  float _TargetHorizontalRotation = 0;
  float _LimitedHorizontalRotation = 0;
  float _TargetVerticalRotation = 0;
  Engine::RoutineHandle _SoftMoveCameraCoroutine;
  bool _SoftMoveFinished = true;
  Engine::Handle<UserInput> _UserControl;
  float _CarSpeedDelta = 0;
  float _PrevCarSpeed = 0;
  glm::vec3 _LocalCameraPos{0};
  glm::vec3 _TargetShakeCameraPos{0};
  float _RayDistance = 0;
  Engine::RaycastHit _RayHit;
  bool _ManualRotation = false;
  bool _Disabled = false;
  // Subscriptions, so exactly these are removed again.
  Engine::Handle<CarController> _TrailerCar;
  std::uint64_t _TrailerSubscription = 0;
  Engine::Handle<VehicleController> _ResetVehicle;
  std::uint64_t _ResetSubscription = 0;
  std::uint64_t _ChangeViewSubscription = 0;
  Engine::Handle<Engine::Button> _ChangeViewButton;
  std::uint64_t _ChangeViewButtonSubscription = 0;
};

}  // namespace Torvan
