#pragma once
// Tuning records of the computer drivers and the data assets that carry them. Several drivers
// may share one asset: they read its records, never a copy.

#include <cstdint>

#include "Engine/Data/Asset.h"
#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

/// What every computer driver shares. Speeds m/s, distances m, times s, angles degrees.
struct BaseAIConfig {
  /// m/s, upper bound of the target speed, >= MinSpeed.
  float MaxSpeed = 80;
  /// m/s, target speed when the road ahead turns by LookAngleSppedFactor; lower bound of it.
  float MinSpeed = 6;
  /// Steering gain: steering = angle to the target / the car's MaxSteerAngle × this, > 0.
  float SetSteerAngleMultiplayer = 2;
  /// m, look-ahead of the steering target beyond the progress point, >= 0.
  float OffsetToTargetPoint = 5;
  /// s, extra look-ahead of the steering target per m/s of speed, >= 0.
  float SpeedFactorToTargetPoint = 0.5f;
  /// m, look-ahead of the turn-prediction point that sets the speed, >= 0.
  float OffsetTurnPrediction = 11;
  /// s, extra look-ahead of the turn-prediction point per m/s of speed, >= 0.
  float SpeedFactorToTurnPrediction = 0.6f;
  /// Degrees to the turn-prediction point at which the target speed falls to MinSpeed, > 0.
  float LookAngleSppedFactor = 30;
  /// s stuck before the driver reverses, >= 0.
  float ReverceWaitTime = 2;
  /// s a reversal lasts, >= 0.
  float ReverceTime = 2;
  /// s: stuck again within this long after a reversal ended, the car is reset instead.
  float BetweenReverceTimeForReset = 6;

  void Reflect(Engine::FieldVisitor& v);
};

/// The race driver's own tuning.
struct RaceAIConfig {
  /// 0..1: how little a car ahead slows the driver (0 matches its speed, 1 ignores it).
  float Aggressiveness = 0.5f;
  /// m, length of the front obstacle rays (the centre one is half as long), > 0.
  float ObstacleHitDistance = 15;
  /// m, height of the ray origins in the car's frame.
  float HitPointHeight = 0.5f;
  /// Layers the rays hit; bit n = layer n.
  std::int32_t ObstacleHitMask = 256;
  /// m/s, sideways speed of the lane offset, >= 0.
  float ChangeHorizontalOffsetSpeed = 3;
  /// m, outward shift of the two front-corner ray origins beyond the car's side.
  float OffsetForMainHitPoints = 0.7f;
  /// Inward slant of the two front-corner rays (sideways per forward metre, per metre of offset).
  float OffsetForMainHitDirections = 0.8f;
  /// m, outward shift of the two rear side ray origins beyond the car's side.
  float OffsetForAdditionalHitPoints = 1.2f;
  /// s of game time between front ray updates, >= 0.
  float MainHitDellayTime = 0.4f;
  /// s of game time between side ray updates, >= 0.
  float AdditionalHitDellayTime = 0.6f;

  void Reflect(Engine::FieldVisitor& v);
};

/// The drift driver's own tuning.
struct DriftAIConfig {
  /// m, length of the obstacle rays, > 0.
  float ObstacleHitDistance = 15;
  /// m, height of the ray origins in the car's frame.
  float HitPointHeight = 0.5f;
  /// Layers the rays hit; bit n = layer n.
  std::int32_t ObstacleHitMask = 256;
  /// s of game time between ray updates, >= 0.
  float HitDellayTime = 0.5f;

  void Reflect(Engine::FieldVisitor& v);
};

/// The pursuit driver's own tuning.
struct PursuitAIConfig {
  /// Layers that block the view and the rays (0, 8, 10, 11, 12, 13, 15, 17 by default).
  std::int32_t ObstacleHitMask = 179457;
  /// m, height of the ray origins in the car's frame.
  float HitPointHeight = 0.5f;
  /// m, distance within which the target can be seen, > 0.
  float VisibilityArea = 150;
  /// m, distance within which the target is seen through obstacles, >= 0.
  float VisibilityAreaIgnoreObstacle = 30;
  /// s of game time between visibility checks, >= 0.
  float HitDellayTime = 5;

  void Reflect(Engine::FieldVisitor& v);
};

}  // namespace Torvan

namespace Torvan::GameBalance {

/// Carries the common record; the base of the specialised assets.
class BaseAIConfigAsset : public Engine::Asset {
 public:
  BaseAIConfig AIConfig;

  void Reflect(Engine::FieldVisitor& v) override;
};

class RaceAIConfigAsset : public BaseAIConfigAsset {
 public:
  Torvan::RaceAIConfig RaceAIConfig;

  void Reflect(Engine::FieldVisitor& v) override;
};

class DriftAIConfigAsset : public BaseAIConfigAsset {
 public:
  Torvan::DriftAIConfig DriftAIConfig;

  void Reflect(Engine::FieldVisitor& v) override;
};

class PursuitAIConfigAsset : public BaseAIConfigAsset {
 public:
  Torvan::PursuitAIConfig PursuitAIConfig;

  void Reflect(Engine::FieldVisitor& v) override;
};

}  // namespace Torvan::GameBalance
