/*
 * Keeps a camera rig on the player's vehicle and switches its view between presets, either at once
 * or by easing. Start-up is a routine that waits for a vehicle and, for a car, its driver,
 * subscribes to their events and then restores the stored preset. View changes and trailer
 * hook-ups ease to the new pose, while start-up and a vehicle reset can snap to it. Both ways
 * update the local camera position and the ray distance along with the view node. Subscriptions
 * are held with handles to their sources so that they can be removed later.
 */
#include "camera/CameraController.h"

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Core/Preferences.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "camera/CameraMath.h"
#include "common/MathExtentions.h"
#include "player/MobileUI.h"
#include "player/UserInput.h"

namespace Torvan {

void CameraController::Reflect(Engine::FieldVisitor& v) {
  InitializePlayer::Reflect(v);
  v.Visit("CameraPresets", CameraPresets);
  v.Visit("HorizontalRotation", HorizontalRotation);
  v.Visit("VerticalRotation", VerticalRotation);
  v.Visit("CameraViewTransform", CameraViewTransform);
  v.Visit("CameraShakeTransform", CameraShakeTransform);
  v.Visit("MainCamera", MainCamera);
  v.Visit("ChangeCameraSpeed", ChangeCameraSpeed);
  v.Visit("DellayAfterMouseMove", DellayAfterMouseMove);
  v.Visit("ObstacleMask", ObstacleMask);
  v.Visit("DistanceToObstacle", DistanceToObstacle);
  v.Visit("SpeedWindSource", SpeedWindSource);
  v.Visit("WindSoundStartSpeed", WindSoundStartSpeed);
  v.Visit("WindSoundMaxSpeed", WindSoundMaxSpeed);
  v.Visit("WindSoundStartPitch", WindSoundStartPitch);
  v.Visit("WindSoundMaxPitch", WindSoundMaxPitch);
  v.Visit("BikeLeanShare", BikeLeanShare);
  v.Visit("PlayerIndex", PlayerIndex);
}

bool CameraController::HasThirdPersonPreset() const {
  for (const CameraPreset& preset : CameraPresets)
    if (!preset.IsFirstPerson) return true;
  return false;
}

void CameraController::OnCreate() {
  for (CameraPreset& preset : CameraPresets) preset.Init();
  if (!HasThirdPersonPreset()) {
    // Every car must have a view; first person alone fails on cars without a seat point.
    Engine::Log::Error("[{}.CameraController] No third-person camera preset; camera disabled", GetSceneObject().Name);
    // OnStart checks this flag, so the start-up routine is not launched for a rig without a usable
    // view.
    _Disabled = true;
    SetEnabled(false);
    return;
  }
  // The first preset serves until StartUp has read the stored choice.
  _ActivePresetIndex = 0;
  UpdateActiveCamera(true);
}

void CameraController::OnStart() {
  if (_Disabled) return;
  StartRoutine(StartUp());
}

Engine::Routine CameraController::StartUp() {
  // A vehicle already bound by an earlier Initialize call is kept.
  if (TargetVehicle && !IsInitialized()) Initialize(TargetVehicle.Get());
  while (!Vehicle()) co_await Engine::WaitFrame{};
  VehicleController* vehicle = Vehicle();
  GetTransform().SetPosition(TargetPoint());
  _TargetHorizontalRotation = 0;
  if (HorizontalRotation) HorizontalRotation->SetRotation(glm::quat(1, 0, 0, 0));
  if (VerticalRotation) VerticalRotation->SetLocalRotation(glm::quat(1, 0, 0, 0));
  GetTransform().SetRotation(vehicle->GetTransform().Rotation());
  // The vehicle subscribed to is remembered separately, so the removal reaches the same object
  // even if another one has been bound since.
  _ResetVehicle = vehicle;
  _ResetSubscription = vehicle->ResetVehicleAction.Add(*this, [this] { OnResetCar(); });

  while (Car() && !Car()->CarControl()) co_await Engine::WaitFrame{};
  // A vehicle that is not a car has no driver to wait for.
  if (Car()) {
    // A driver of another type gives null here, and the rig then gets no view-change event from
    // it.
    auto* input = dynamic_cast<UserInput*>(Car()->CarControl());
    _UserControl = input;
    if (input) _ChangeViewSubscription = input->OnChangeViewAction.Add(*this, [this] { SetNextCamera(); });
  }
  if (MobileUI* panel = MobileUI::Instance()) {
    if (Engine::Button* button = panel->ChangeViewButton.Get()) {
      _ChangeViewButton = button;
      _ChangeViewButtonSubscription = button->OnClick.Add(*this, [this] { SetNextCamera(); });
    }
  }

  const std::int32_t count = static_cast<std::int32_t>(CameraPresets.size());
  const std::int32_t stored = GetScene().GetRuntime().GetPreferences().GetInt(PreferenceKey(), 0);
  // The preset list may have changed since the index was stored, and UpdateActiveCamera does
  // nothing for an index outside it. OnCreate has already made sure that count is at least 1.
  _ActivePresetIndex = MathExtentions::Repeat(stored, 0, count - 1);
  if (_ActivePresetIndex != stored)
    Engine::Log::Error("[{}.CameraController] Stored camera index {} outside 0..{}; using {}", GetSceneObject().Name,
                       stored, count - 1, _ActivePresetIndex);
  UpdateActiveCamera(true);
}

bool CameraController::Initialize(VehicleController* vehicle) {
  // Binding another vehicle must first let go of the old car, or its trailer hook-ups would still
  // move this camera.
  if (CarController* old = _TrailerCar.Get()) old->OnConnectTrailer.Remove(_TrailerSubscription);
  _TrailerCar = nullptr;
  _TrailerSubscription = 0;
  InitializePlayer::Initialize(vehicle);
  if (IsInitialized() && Car()) {
    _TrailerCar = Car();
    _TrailerSubscription = Car()->OnConnectTrailer.Add(*this, [this] { SoftMoveCamera(); });
  }
  return IsInitialized();
}

void CameraController::OnDestroy() { Unsubscribe(); }

// The sources may be gone before the rig, so each one is checked through its handle. Emptying the
// handles makes a second call harmless.
void CameraController::Unsubscribe() {
  if (UserInput* input = _UserControl.Get()) input->OnChangeViewAction.Remove(_ChangeViewSubscription);
  if (CarController* car = _TrailerCar.Get()) car->OnConnectTrailer.Remove(_TrailerSubscription);
  if (VehicleController* vehicle = _ResetVehicle.Get()) vehicle->ResetVehicleAction.Remove(_ResetSubscription);
  if (Engine::Button* button = _ChangeViewButton.Get()) button->OnClick.Remove(_ChangeViewButtonSubscription);
  _ChangeViewButton = nullptr;
  _UserControl = nullptr;
  _TrailerCar = nullptr;
  _ResetVehicle = nullptr;
}

float CameraController::DeltaTime() const { return GetScene().GetRuntime().GetTime().DeltaTime; }

// A connected trailer counts towards the size the presets are given: a vehicle of 4 with a trailer
// of 6 gives 10.
float CameraController::VehicleSize() const {
  const VehicleController* vehicle = Vehicle();
  if (!vehicle) return 0;
  float size = vehicle->Size();
  if (const CarController* car = Car())
    if (const VehicleController* trailer = car->ConnectedTrailer()) size += trailer->Size();
  return size;
}

glm::vec3 CameraController::TargetPoint() {
  const std::uint64_t frame = GetScene().GetRuntime().GetTime().FrameCount;
  // The point is worked out once per frame, so later callers in that frame get the same value even
  // if the car has moved in between.
  if (_HasTargetPoint && _CurrentFrame == frame) return _TargetPoint;
  const CarController* car = Car();
  // Without a car body the rig's own position is returned, which leaves a caller that moves the
  // rig there where it is. This is not cached, so a car bound later in the frame is picked up.
  if (!car || !car->RB()) return GetTransform().Position();
  const CameraPreset* preset = ActivePreset();
  const Engine::Transform* seat = car->FirstPersonCameraPos.Get();
  // A first-person preset on a car without a seat point falls through to the centre of the bounds.
  if (preset && preset->IsFirstPerson && seat)
    _TargetPoint = seat->Position();
  else
    _TargetPoint = car->GetTransform().TransformPoint(car->Bounds().Center);
  _CurrentFrame = frame;
  _HasTargetPoint = true;
  return _TargetPoint;
}

void CameraController::SetNextCamera() {
  const std::int32_t count = static_cast<std::int32_t>(CameraPresets.size());
  if (count == 0) return;
  _ActivePresetIndex = MathExtentions::Repeat(_ActivePresetIndex + 1, 0, count - 1);
  _LimitedHorizontalRotation = 0;
  if (HorizontalRotation) HorizontalRotation->SetLocalPosition(glm::vec3(0));
  // Stored before the move starts. If that preset turns out to need a missing seat, the nested
  // call stores its successor, so the saved index ends up as the one shown.
  GetScene().GetRuntime().GetPreferences().SetInt(PreferenceKey(), _ActivePresetIndex);
  SoftMoveCamera();
}

void CameraController::SoftMoveCamera() {
  UpdateActiveCamera(false);
  // Two transitions at once would both write the view node. This also stops one started by a
  // nested SetNextCamera call during the update above.
  if (_SoftMoveCameraCoroutine) StopRoutine(_SoftMoveCameraCoroutine);
  _SoftMoveCameraCoroutine = {};
  // A transition already at its goal ends inside StartRoutine; its handle is stale then.
  _SoftMoveFinished = false;
  const Engine::RoutineHandle handle = StartRoutine(DoSoftMoveCamera());
  if (!_SoftMoveFinished) _SoftMoveCameraCoroutine = handle;
}

// With true the view snaps to the preset; with false the preset is just selected and the pose is
// left to the transition.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
  if (_ActivePresetIndex < 0 || _ActivePresetIndex >= static_cast<std::int32_t>(CameraPresets.size())) return;
  _ActivePresetSlot = _ActivePresetIndex;
  const CameraPreset& preset = CameraPresets[static_cast<std::size_t>(_ActivePresetSlot)];
  // Without a car there is no seat to miss yet; the first frame re-checks once one is bound.
  // The list holds a third-person preset (checked at creation), so skipping ends.
  if (preset.IsFirstPerson && Vehicle() && !Vehicle()->FirstPersonCameraPos) {
    // This comes back here with the next index, so the outer call must return without applying the
    // skipped preset. The replacement eases in even when a snap was asked for.
    SetNextCamera();
    return;
  }
  if (!fastCameraRotation) return;
  if (preset.EnableRotation) {
    // Targets and nodes are zeroed together so that neither is left holding the old angle.
    _TargetHorizontalRotation = 0;
    _TargetVerticalRotation = 0;
    if (HorizontalRotation) HorizontalRotation->SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (VerticalRotation) VerticalRotation->SetLocalRotation(glm::quat(1, 0, 0, 0));
  }
  const float size = VehicleSize();
  Engine::Transform* view = CameraViewTransform.Get();
  if (preset.IsFirstPerson) {
    if (view) view->SetLocalPosition(glm::vec3(0));
    if (view) view->SetLocalRotation(glm::quat(1, 0, 0, 0));
    // In first person the view sits on the target point itself, so there is no stretch between
    // them to test.
    _RayDistance = 0;
    _LocalCameraPos = glm::vec3(0);
    return;
  }
  if (!view) return;
  view->SetLocalPosition(preset.GetLocalPosition(size));
  view->SetLocalRotation(preset.GetLocalRotation(size));
  _LocalCameraPos = view->LocalPosition();
  _RayDistance = glm::length(_LocalCameraPos);
}

Engine::Routine CameraController::DoSoftMoveCamera() {
  // The routine is suspended between frames and the node may disappear meanwhile, so it holds a
  // handle and tests it after each wait.
  const Engine::Handle<Engine::Transform> viewHandle = CameraViewTransform;
  const CameraPreset* preset = ActivePreset();
  if (!viewHandle || !preset) {
    _SoftMoveFinished = true;
    co_return;
  }
  const float size = VehicleSize();
  // The goal is fixed when the routine starts; a trailer connected later takes effect because its
  // event starts a new transition.
  const glm::vec3 goalPosition = preset->GetLocalPosition(size);
  const glm::quat goalRotation = preset->GetLocalRotation(size);
  // The eased pose is kept in these locals and not read back from the node, so a shift made by the
  // obstacle check or the G-force does not feed into the next pass.
  glm::vec3 position = viewHandle->LocalPosition();
  glm::quat rotation = viewHandle->LocalRotation();
  while (true) {
    // The dot product is the cosine of half the angle between the rotations, so this limit is
    // reached at about 0.16° apart.
    if (Engine::ApproximatelyEqual(position, goalPosition) && glm::dot(rotation, goalRotation) > 0.999999f) break;
    // At 0.02 s per frame and a speed of 5, k is 0.1: a tenth of the remaining gap closes per
    // pass, so the move slows as it nears the goal.
    const float k = DeltaTime() * ChangeCameraSpeed;
    position = position + (goalPosition - position) * MathExtentions::Clamp(k);
    rotation = RotationLerp(rotation, goalRotation, k);
    viewHandle->SetLocalPosition(position);
    viewHandle->SetLocalRotation(rotation);
    _LocalCameraPos = viewHandle->LocalPosition();
    _RayDistance = glm::length(_LocalCameraPos) + DistanceToObstacle;
    if (!CheckObstacles()) ApplyGForce();
    co_await Engine::WaitEndOfFrame{};
    if (!viewHandle) break;  // the rig lost its view node
  }
  // Tells SoftMoveCamera, when the routine ends within its first run, not to keep the handle;
  // clearing the handle covers a later end.
  _SoftMoveFinished = true;
  _SoftMoveCameraCoroutine = {};
  if (viewHandle) _RayDistance = glm::length(viewHandle->LocalPosition()) + DistanceToObstacle;
}

void CameraController::OnResetCar() {
  GetTransform().SetPosition(TargetPoint());
  const CameraPreset* preset = ActivePreset();
  // While the timer after a mouse move is running the view is not snapped, which leaves the
  // player's chosen angle alone.
  if (preset && preset->EnableRotation && !(_TimerAfterMouseMove > 0)) UpdateActiveCamera(true);
}

}  // namespace Torvan
