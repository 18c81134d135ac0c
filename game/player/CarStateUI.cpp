/*
 * Drives a dashboard from the vehicle bound to it: speed, gear, tachometer, turbo and boost
 * gauges, warning lamps and a damage diagram. Initialize binds the vehicle and rebuilds the
 * diagram, whose icons are then recoloured by the parts' health events. The rest is polled in
 * OnUpdate, where the speed needs only a vehicle and the other gauges need a car. The last gear
 * and rpm state are remembered, so the gear text and the colour blend are touched only on a
 * change.
 */
#include "player/CarStateUI.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/RectTransform.h"
#include "common/B.h"
#include "common/MathExtentions.h"
#include "vehicles/CarLighting.h"
#include "vehicles/LightObject.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {

glm::quat AboutViewAxis(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

// NaN is caught first because std::clamp would pass it through to the gauges.
float Clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

void SetAlpha(Engine::Graphic* graphic, float alpha) {
  if (graphic) graphic->Color.a = alpha;
}

void SetActive(Engine::SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void CarStateUI::Reflect(Engine::FieldVisitor& v) {
  InitializePlayer::Reflect(v);
  v.Visit("UpdateSpeedTime", UpdateSpeedTime);
  v.Visit("CurrentSpeedText", CurrentSpeedText);
  v.Visit("CurrentGearText", CurrentGearText);
  v.Visit("MeasurementUnits", MeasurementUnits);
  v.Visit("GearCircleImage", GearCircleImage);
  v.Visit("ArrowImage", ArrowImage);
  v.Visit("ArrowRotateTransform", ArrowRotateTransform);
  v.Visit("ZeroRpmArrowAngle", ZeroRpmArrowAngle);
  v.Visit("MaxRpmArrowAnle", MaxRpmArrowAnle);
  v.Visit("FillTachometrImage", FillTachometrImage);
  v.Visit("ZeroRpmFill", ZeroRpmFill);
  v.Visit("MaxRpmFill", MaxRpmFill);
  v.Visit("LowRpmColor", LowRpmColor);
  v.Visit("MediumRpmColor", MediumRpmColor);
  v.Visit("HighRpmColor", HighRpmColor);
  v.Visit("ChangeColorSpeed", ChangeColorSpeed);
  v.Visit("TurboStateGO", TurboStateGO);
  v.Visit("TurboArrowTransform", TurboArrowTransform);
  v.Visit("ZeroTurboAngle", ZeroTurboAngle);
  v.Visit("MaxTurboAngle", MaxTurboAngle);
  v.Visit("BoostStateGO", BoostStateGO);
  v.Visit("BoostFillImage", BoostFillImage);
  v.Visit("ZeroBoostFillAmount", ZeroBoostFillAmount);
  v.Visit("MaxBoostFillAmount", MaxBoostFillAmount);
  v.Visit("ABSIcon", ABSIcon);
  v.Visit("TCSIcon", TCSIcon);
  v.Visit("HandbrakeIcon", HandbrakeIcon);
  v.Visit("MainLightsIcon", MainLightsIcon);
  v.Visit("LeftTurnIcon", LeftTurnIcon);
  v.Visit("RightTurnIcon", RightTurnIcon);
  v.Visit("WheelImageRef", WheelImageRef);
  v.Visit("EngineImage", EngineImage);
  v.Visit("FullHPPartColor", FullHPPartColor);
  v.Visit("HightHPPartColor", HightHPPartColor);
  v.Visit("LowHPPartColor", LowHPPartColor);
  v.Visit("DeadPartColor", DeadPartColor);
  v.Visit("MaxLocalDistanceBetweenWheels", MaxLocalDistanceBetweenWheels);
  v.Visit("AnchorMinP1", AnchorMinP1);
  v.Visit("AnchorMaxP1", AnchorMaxP1);
  v.Visit("AnchorPosP1", AnchorPosP1);
  v.Visit("AnchorMinP2", AnchorMinP2);
  v.Visit("AnchorMaxP2", AnchorMaxP2);
  v.Visit("AnchorPosP2", AnchorPosP2);
  v.Visit("SplitScreenLocalScaleMultiplier", SplitScreenLocalScaleMultiplier);
}

void CarStateUI::OnCreate() {
  const GameBalance::GameSettings* settings = B::GameSettings();
  // Missing settings count as kilometres.
  const bool miles = settings && settings->EnumMeasurementSystem == MeasurementSystem::Mile;
  if (MeasurementUnits) MeasurementUnits->Text = miles ? "mph" : "kmh";
}

void CarStateUI::OnDestroy() { ClearDamageDiagram(); }

bool CarStateUI::Initialize(VehicleController* vehicle) {
  InitializePlayer::Initialize(vehicle);
  // Binding another vehicle would otherwise leave the previous one's icons and health handlers in
  // place.
  ClearDamageDiagram();
  CarController* car = Car();
  // Without a car both gauges are hidden.
  SetActive(TurboStateGO.Get(), car && car->Engine.EnableTurbo);
  SetActive(BoostStateGO.Get(), car && car->Engine.EnableBoost);
  if (IsInitialized()) BuildDamageDiagram();
  // Split-screen placement is never needed: the game runs exactly one player.
  SetAlpha(HandbrakeIcon.Get(), 0);
  // The lamps start dark; UpdateLamps raises the alpha of those that are lit.
  SetAlpha(ABSIcon.Get(), 0);
  SetAlpha(TCSIcon.Get(), 0);
  _CarLighting = car ? car->GetComponent<CarLighting>() : nullptr;
  for (Engine::Image* icon : {MainLightsIcon.Get(), LeftTurnIcon.Get(), RightTurnIcon.Get()}) SetAlpha(icon, 0);
  return IsInitialized();
}

// Works in two passes, because the scale depends on the farthest wheel: the first makes the icons
// and finds that distance, the second places them.
void CarStateUI::BuildDamageDiagram() {
  Engine::Image* wheelRef = WheelImageRef.Get();
  const auto& wheels = Vehicle()->Wheels;
  float farthest = 0;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    Wheel* wheel = wheels[i].Get();
    Engine::Image* icon = nullptr;
    if (wheelRef && wheel) {
      Engine::SceneObject& source = wheelRef->GetSceneObject();
      // No copy past the scene's object limit: the wheel then has no icon.
      if (Engine::SceneObject* copy = GetScene().Instantiate(source, source.GetTransform().Parent())) {
        copy->Name = source.Name + "_" + std::to_string(i);
        copy->SetActive(true);  // the template is hidden after a first binding
        icon = copy->GetComponent<Engine::Image>();
        Watch(*wheel, icon);
      }
    }
    // Added even when there is no icon, so that index i means the same wheel in both lists.
    _WheelImages.emplace_back(icon);
    if (wheel) farthest = std::max(farthest, glm::length(wheel->LocalPositionOnAwake()));
  }
  // Only the copies stand for wheels, so the template is hidden once they are made.
  if (wheelRef) wheelRef->GetSceneObject().SetActive(false);

  // A top view: x across, the car's forward (z) up the screen, the outermost wheel on the rim.
  const float scale = farthest > 0 ? MaxLocalDistanceBetweenWheels / farthest : 0;
  // Example: with MaxLocalDistanceBetweenWheels at 50 and the farthest wheel at 2, the scale is
  // 25, and a wheel at x 1, z -1.5 lands at (25, -37.5).
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    Engine::Image* icon = _WheelImages[i].Get();
    if (!icon || !wheels[i]) continue;
    const glm::vec3 p = wheels[i]->LocalPositionOnAwake();
    if (auto* rect = icon->GetComponent<Engine::RectTransform>()) {
      rect->AnchoredPosition = {p.x * scale, p.z * scale};
      rect->AnchoredPositionZ = 0;
    } else {
      icon->GetTransform().SetLocalPosition({p.x * scale, p.z * scale, 0});
    }
  }

  CarController* car = Car();
  DamageableObject* engine = car ? car->EngineDamageableObject.Get() : nullptr;
  if (engine && EngineImage) {
    Watch(*engine, EngineImage.Get());
  } else if (EngineImage) {
    // With no engine part to watch, the icon would show a state that nothing updates.
    EngineImage->GetSceneObject().SetActive(false);
  }
}

// Colours the image by the part's health now and on each later change. The handler holds handles
// and looks them up on every event, and OnChangeHealthPart does nothing if either is empty.
void CarStateUI::Watch(DamageableObject& part, Engine::Image* image) {
  Engine::Handle<DamageableObject> partHandle(&part);
  Engine::Handle<Engine::Image> imageHandle(image);
  auto handler = [this, partHandle, imageHandle](float) { OnChangeHealthPart(partHandle.Get(), imageHandle.Get()); };
  // Gives the icon its colour before the first health event; the handler ignores its argument.
  handler(0);
  for (HealthSubscription& entry : _ActionsDict) {
    if (entry.Part.Get() != &part) continue;
    part.OnChangeHealthAction.Remove(entry.Id);  // one handler per part: a later icon replaces it
    entry.Id = part.OnChangeHealthAction.Add(*this, handler);
    return;
  }
  // The id is kept because ClearDamageDiagram needs it to remove the handler.
  _ActionsDict.push_back({partHandle, part.OnChangeHealthAction.Add(*this, handler)});
}

void CarStateUI::ClearDamageDiagram() {
  for (HealthSubscription& entry : _ActionsDict) {
    // A part that is already gone has no handler left to remove.
    if (entry.Part) entry.Part->OnChangeHealthAction.Remove(entry.Id);
  }
  _ActionsDict.clear();
  for (auto& icon : _WheelImages) {
    if (icon) Destroy(icon->GetSceneObject());
  }
  _WheelImages.clear();
}

void CarStateUI::OnChangeHealthPart(DamageableObject* part, Engine::Image* image) {
  if (part && image) image->Color = PartColor(part->HealthPercent());
}

// Only a full part gets FullHPPartColor and only an empty one DeadPartColor; between them the
// colour blends from LowHPPartColor to HightHPPartColor. A health of 0.25 is a quarter of the way.
glm::vec4 CarStateUI::PartColor(float healthPercent) const {
  if (healthPercent >= 1) return FullHPPartColor;
  // Written as a negation so that NaN counts as dead as well.
  if (!(healthPercent > 0)) return DeadPartColor;
  return LowHPPartColor + (HightHPPartColor - LowHPPartColor) * healthPercent;
}

// With a cut-off of 7000, anything above 6700 is High, above 5500 Medium, and 5500 itself Low.
// High must be tested first, since such speeds pass the Medium test too.
RpmState CarStateUI::RpmStateFor(float engineRpm, float cutOffRpm) {
  if (engineRpm > cutOffRpm - 300) return RpmState::High;
  if (engineRpm > cutOffRpm - 1500) return RpmState::Medium;
  return RpmState::Low;
}

std::string CarStateUI::GearText(std::int32_t gear) {
  // All negative gears share one text.
  if (gear < 0) return RearGear;
  if (gear == 0) return NeutralGear;
  return std::to_string(gear);
}

void CarStateUI::OnUpdate() {
  if (!IsInitialized() || !Vehicle()) return;
  const float dt = GetScene().GetRuntime().GetTime().DeltaTime;
  UpdateSpeed(dt);
  if (!Car()) return;
  UpdateGear();
  UpdateTachometer();
  UpdateGauges();
  UpdateLamps(dt);
}

// Writes the speed, then waits out UpdateSpeedTime. The frame that uses up the timer still
// returns, so the text changes one frame later: with 0.1 s and frames of 0.04 s, the timer goes
// 0.06, 0.02, -0.02 and the fourth frame writes.
void CarStateUI::UpdateSpeed(float dt) {
  if (_UpdateSpeedTimer > 0) {
    _UpdateSpeedTimer -= dt;
    return;
  }
  if (CurrentSpeedText) CurrentSpeedText->Text = std::to_string(MathExtentions::ToInt(Vehicle()->SpeedInHour()));
  _UpdateSpeedTimer = UpdateSpeedTime;
}

// GCC 12 reports a false -Wrestrict when a one-character literal is assigned to a std::string
// and inlined at -O3 (GCC bug 105329, fixed in 13).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
void CarStateUI::UpdateGear() {
  const CarController& car = *Car();
  // During a change the display shows neutral and remembers gear 0. When the change from 3 to 4
  // ends, 4 differs from 0 and the text is written again.
  if (car.InChangeGear()) {
    if (_CurrentGear != 0 && CurrentGearText) CurrentGearText->Text = NeutralGear;
    _CurrentGear = 0;
    return;
  }
  if (car.CurrentGear() == _CurrentGear) return;
  _CurrentGear = car.CurrentGear();
  if (CurrentGearText) CurrentGearText->Text = GearText(_CurrentGear);
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic pop
#endif

void CarStateUI::UpdateTachometer() {
  const CarController& car = *Car();
  const float maxRpm = car.Engine.MaxRPM;
  // The share of the maximum engine speed, from 0 to 1; a maximum of 0 or less gives 0 and avoids
  // the division.
  const float a = maxRpm > 0 ? Clamp01(car.EngineRPM() / maxRpm) : 0.0f;
  if (ArrowRotateTransform) {
    // The zero angle may be larger than the maximum one: from 120 to -120, half the maximum rpm
    // points the arrow at 0.
    ArrowRotateTransform->SetLocalRotation(AboutViewAxis(ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * a));
  }
  if (FillTachometrImage) FillTachometrImage->FillAmount = ZeroRpmFill + a * (MaxRpmFill - ZeroRpmFill);

  const RpmState state = RpmStateFor(car.EngineRPM(), car.Engine.CutOffRPM);
  if (state == _CurrentRpmState) return;
  _CurrentRpmState = state;
  // A blend still running has to stop first, or two routines would write different colours to the
  // same graphics.
  if (_SetColorCoroutine) StopRoutine(_SetColorCoroutine);
  const glm::vec4 target = state == RpmState::High ? HighRpmColor : state == RpmState::Medium ? MediumRpmColor : LowRpmColor;
  // The first blend step runs at once; the routine always waits at least one frame after it.
  _SetColorCoroutine = StartRoutine(DoSetColor(target));
}

// Blends the gear text, its circle and the arrow to the target together. It starts from the text's
// present colour, so an interrupted blend goes on without a jump; without that text there is no
// start colour and the target applies at once.
Engine::Routine CarStateUI::DoSetColor(glm::vec4 target) {
  const glm::vec4 start = CurrentGearText ? CurrentGearText->Color : target;
  float t = 0;
  auto apply = [this](const glm::vec4& color) {
    if (CurrentGearText) CurrentGearText->Color = color;
    if (GearCircleImage) GearCircleImage->Color = color;
    if (ArrowImage) ArrowImage->Color = color;
  };
  while (t < 1) {
    // ChangeColorSpeed is in blends per second: at 2 the change takes half a second. The last step
    // may pass 1, so the blend factor is capped below.
    t += GetScene().GetRuntime().GetTime().DeltaTime * ChangeColorSpeed;
    apply(start + (target - start) * std::min(t, 1.0f));
    co_await Engine::WaitFrame{};
  }
  apply(target);
  // Emptied so that the next state change doesn't try to stop a finished routine.
  _SetColorCoroutine = {};
}

void CarStateUI::UpdateGauges() {
  const CarController& car = *Car();
  if (car.Engine.EnableTurbo && TurboArrowTransform) {
    TurboArrowTransform->SetLocalRotation(
        AboutViewAxis(ZeroTurboAngle + (MaxTurboAngle - ZeroTurboAngle) * Clamp01(car.CurrentTurbo())));
  }
  if (car.Engine.EnableBoost && BoostFillImage) {
    // The reserve left over the full amount; a full amount of 0 shows as empty.
    const float reserve = car.Engine.BoostAmount > 0 ? Clamp01(car.BoostAmount() / car.Engine.BoostAmount) : 0.0f;
    BoostFillImage->FillAmount = ZeroBoostFillAmount + reserve * (MaxBoostFillAmount - ZeroBoostFillAmount);
  }
}

void CarStateUI::UpdateLamps(float dt) {
  const CarController& car = *Car();
  // A lamp lights at once but fades out over a tenth of a second: with frames of 0.02 s, alpha
  // drops by 0.2 a frame and reaches 0 after five.
  const float step = 10 * dt;
  auto lamp = [step](Engine::Image* icon, bool lit) {
    if (!icon) return;
    icon->Color.a = lit ? 1.0f : std::max(0.0f, icon->Color.a - step);
  };
  lamp(HandbrakeIcon.Get(), car.InHandBrake());
  lamp(ABSIcon.Get(), car.ABSIsActive());
  // Lit while TCS is set above 0 and its factor is below 1.
  lamp(TCSIcon.Get(), car.Steer.TCS > 0 && car.TCSMultiplayer() < 1);
  const CarLighting* lighting = _CarLighting.Get();
  const TurnsStates turns = lighting ? lighting->CurrentTurnsState() : TurnsStates::Off;
  // The signal icons follow the blinking lamps themselves, so they keep the lamps' rhythm.
  const bool blinkOn = lighting && std::any_of(lighting->ActiveTurns().begin(), lighting->ActiveTurns().end(),
                                               [](const auto& turnLamp) { return turnLamp && turnLamp->LightIsOn(); });
  lamp(MainLightsIcon.Get(), lighting && lighting->MainLightsIsOn());
  // Alarm lights both sides. In the dark half of a blink the icons fade like the other lamps.
  lamp(LeftTurnIcon.Get(), blinkOn && (turns == TurnsStates::Left || turns == TurnsStates::Alarm));
  lamp(RightTurnIcon.Get(), blinkOn && (turns == TurnsStates::Right || turns == TurnsStates::Alarm));
}

}  // namespace Torvan
