#pragma once
// The player's head-up display: speed, gear, tachometer, turbo, boost, driver-aid lamps and a
// small damage diagram of the wheels and the engine.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "Engine/Core/Event.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Transform.h"
#include "Engine/UI/Graphic.h"
#include "damage/DamageableObject.h"
#include "player/InitializePlayer.h"

namespace Torvan {

class CarLighting;

/// Which colour zone the revs are in.
enum class RpmState : std::int32_t { Low = 0, Medium = 1, High = 2 };

/// A per-player part bound by the player root. Every widget reference is optional: whatever the
/// template leaves out is skipped, so a bare overlay that has only a speed label still works.
/// Nothing is shown before Initialize binds a vehicle.
class CarStateUI : public InitializePlayer {
 public:
  static constexpr const char* NeutralGear = "N";
  static constexpr const char* RearGear = "R";

  // ---- authored: speed and gear ----
  /// s, pause between speed-text refreshes, >= 0 (0 refreshes every frame).
  float UpdateSpeedTime = 0;
  Engine::Handle<Engine::Text> CurrentSpeedText;  ///< the speed number
  Engine::Handle<Engine::Text> CurrentGearText;   ///< the gear letter or digit, tinted by the rev zone
  Engine::Handle<Engine::Text> MeasurementUnits;  ///< unit caption, set on creation
  Engine::Handle<Engine::Image> GearCircleImage;  ///< ring around the gear, tinted by the rev zone

  // ---- authored: tachometer ----
  Engine::Handle<Engine::Image> ArrowImage;              ///< needle graphic, tinted by the rev zone
  Engine::Handle<Engine::Transform> ArrowRotateTransform;  ///< turned about its view axis to show revs
  float ZeroRpmArrowAngle = 0;  ///< degrees (counter-clockwise on screen) of the needle at 0 rpm
  float MaxRpmArrowAnle = 0;    ///< degrees of the needle at the engine's MaxRPM
  Engine::Handle<Engine::Image> FillTachometrImage;  ///< fill that grows with the revs
  float ZeroRpmFill = 0;  ///< fill amount 0..1 at 0 rpm
  float MaxRpmFill = 0;   ///< fill amount 0..1 at MaxRPM
  glm::vec4 LowRpmColor{0};     ///< RGBA 0..1, revs well below the limiter
  glm::vec4 MediumRpmColor{0};  ///< RGBA 0..1, within 1500 rpm of CutOffRPM
  glm::vec4 HighRpmColor{0};    ///< RGBA 0..1, within 300 rpm of CutOffRPM
  /// 1/s, rate of the colour blend between zones, > 0 (10 blends in about 0.1 s).
  float ChangeColorSpeed = 10;

  // ---- authored: turbo and boost ----
  Engine::Handle<Engine::SceneObject> TurboStateGO;  ///< turbo gauge group, shown only with a turbo
  Engine::Handle<Engine::Transform> TurboArrowTransform;  ///< turbo needle
  float ZeroTurboAngle = 0;   ///< degrees of the turbo needle at no pressure
  float MaxTurboAngle = -90;  ///< degrees of the turbo needle at full pressure
  Engine::Handle<Engine::SceneObject> BoostStateGO;  ///< boost gauge group, shown only with boost
  Engine::Handle<Engine::Image> BoostFillImage;      ///< boost reserve bar
  float ZeroBoostFillAmount = 0;  ///< fill amount 0..1 with the reserve empty
  float MaxBoostFillAmount = 1;   ///< fill amount 0..1 with the reserve full

  // ---- authored: lamps (optional) ----
  Engine::Handle<Engine::Image> ABSIcon;        ///< lit while ABS works
  Engine::Handle<Engine::Image> TCSIcon;        ///< lit while traction control cuts torque
  Engine::Handle<Engine::Image> HandbrakeIcon;  ///< lit while the hand brake is held
  /// Lit while the car's head lamps are switched on (a car without CarLighting: dark).
  Engine::Handle<Engine::Image> MainLightsIcon;
  /// Blink with the car's left or right signal lamps (both with the hazard lights).
  Engine::Handle<Engine::Image> LeftTurnIcon;
  Engine::Handle<Engine::Image> RightTurnIcon;

  // ---- authored: damage diagram ----
  /// Template icon for one wheel; copied once per wheel beside itself, then hidden.
  Engine::Handle<Engine::Image> WheelImageRef;
  Engine::Handle<Engine::Image> EngineImage;  ///< engine icon; hidden when the car has no engine part
  glm::vec4 FullHPPartColor{0};   ///< RGBA 0..1, an undamaged part
  glm::vec4 HightHPPartColor{0};  ///< RGBA 0..1, the blend's end near full health
  glm::vec4 LowHPPartColor{0};    ///< RGBA 0..1, the blend's end near no health
  glm::vec4 DeadPartColor{0};     ///< RGBA 0..1, a dead part
  /// UI units, > 0: distance from the diagram centre of the wheel farthest from the car's origin.
  float MaxLocalDistanceBetweenWheels = 20;

  // ---- authored: split-screen layout (the game runs one player, so never applied) ----
  glm::vec2 AnchorMinP1{1, 0.5f};  ///< anchor fractions 0..1 for player 1
  glm::vec2 AnchorMaxP1{1, 0.5f};  ///< anchor fractions 0..1 for player 1
  glm::vec2 AnchorPosP1{-20, 20};  ///< UI units, anchored position for player 1
  glm::vec2 AnchorMinP2{1, 0};     ///< anchor fractions 0..1 for player 2
  glm::vec2 AnchorMaxP2{1, 0};     ///< anchor fractions 0..1 for player 2
  glm::vec2 AnchorPosP2{-20, 20};  ///< UI units, anchored position for player 2
  float SplitScreenLocalScaleMultiplier = 0.7f;  ///< uniform overlay scale, > 0

  void Reflect(Engine::FieldVisitor& v) override;
  /// Writes the unit caption: "mph" for the mile system, else "kmh".
  void OnCreate() override;
  void OnUpdate() override;
  /// Ends every health subscription the diagram made.
  void OnDestroy() override;

  /// Binds the display: shows the turbo and boost groups only for a car that has them, builds
  /// the damage diagram (one icon per wheel, placed as a top view of the wheel layout, plus the
  /// engine) and darkens the lamps. Binding again (the same or another vehicle) first removes
  /// the icons and subscriptions of the previous binding. Returns IsInitialized.
  bool Initialize(VehicleController* vehicle) override;

  /// Recolours `image` from `part`'s HealthPercent: full, dead, or a blend of the low and high
  /// colours. Absent part or image: nothing.
  void OnChangeHealthPart(DamageableObject* part, Engine::Image* image);
  /// The colour blend towards `target` applied to the gear text, gear ring and needle, one step
  /// per frame; started by a zone change.
  Engine::Routine DoSetColor(glm::vec4 target);

  /// The diagram colour for a health fraction `healthPercent` (NaN reads as dead).
  glm::vec4 PartColor(float healthPercent) const;
  /// The zone of `engineRpm` against `cutOffRpm`.
  static RpmState RpmStateFor(float engineRpm, float cutOffRpm);
  /// The text for a gear (-1 reverse, 0 neutral, 1.. forward).
  static std::string GearText(std::int32_t gear);

  // ---- run-time state ----
  std::int32_t CurrentGear() const { return _CurrentGear; }
  float UpdateSpeedTimer() const { return _UpdateSpeedTimer; }
  RpmState CurrentRpmState() const { return _CurrentRpmState; }
  bool SetColorCoroutine() const { return static_cast<bool>(_SetColorCoroutine); }
  /// The created wheel icons, one per wheel in wheel order (absent for a wheel slot left empty).
  const std::vector<Engine::Handle<Engine::Image>>& WheelImages() const { return _WheelImages; }
  /// Number of parts the diagram listens to.
  std::size_t ActionsCount() const { return _ActionsDict.size(); }

 private:
  struct HealthSubscription {
    Engine::Handle<DamageableObject> Part;
    Engine::Event<float>::SubscriptionId Id = 0;
  };

  void BuildDamageDiagram();
  void ClearDamageDiagram();
  void Watch(DamageableObject& part, Engine::Image* image);
  void UpdateSpeed(float dt);
  void UpdateGear();
  void UpdateTachometer();
  void UpdateGauges();
  void UpdateLamps(float dt);

  Engine::Handle<CarLighting> _CarLighting;
  std::int32_t _CurrentGear = 0;
  float _UpdateSpeedTimer = 0;
  RpmState _CurrentRpmState = RpmState::Low;
  Engine::RoutineHandle _SetColorCoroutine;
  std::vector<Engine::Handle<Engine::Image>> _WheelImages;
  std::vector<HealthSubscription> _ActionsDict;
};

}  // namespace Torvan
