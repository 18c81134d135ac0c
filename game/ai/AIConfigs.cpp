/*
 * Lists the tuning fields of the computer drivers for a FieldVisitor, each under a fixed name. The
 * plain records visit their own fields, while the assets visit their base class first and then add
 * one nested record, so a race asset exposes both "AIConfig" and "RaceAIConfig".
 */
#include "ai/AIConfigs.h"

namespace Torvan {

// The strings are what a visitor sees, odd spellings included, so correcting "ReverceTime" or
// "LookAngleSppedFactor" here would break the match with data that uses the present name.
void BaseAIConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("MaxSpeed", MaxSpeed);
  v.Visit("MinSpeed", MinSpeed);
  v.Visit("SetSteerAngleMultiplayer", SetSteerAngleMultiplayer);
  v.Visit("OffsetToTargetPoint", OffsetToTargetPoint);
  v.Visit("SpeedFactorToTargetPoint", SpeedFactorToTargetPoint);
  v.Visit("OffsetTurnPrediction", OffsetTurnPrediction);
  v.Visit("SpeedFactorToTurnPrediction", SpeedFactorToTurnPrediction);
  v.Visit("LookAngleSppedFactor", LookAngleSppedFactor);
  v.Visit("ReverceWaitTime", ReverceWaitTime);
  v.Visit("ReverceTime", ReverceTime);
  v.Visit("BetweenReverceTimeForReset", BetweenReverceTimeForReset);
}

void RaceAIConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("Aggressiveness", Aggressiveness);
  v.Visit("ObstacleHitDistance", ObstacleHitDistance);
  v.Visit("HitPointHeight", HitPointHeight);
  v.Visit("ObstacleHitMask", ObstacleHitMask);
  v.Visit("ChangeHorizontalOffsetSpeed", ChangeHorizontalOffsetSpeed);
  v.Visit("OffsetForMainHitPoints", OffsetForMainHitPoints);
  v.Visit("OffsetForMainHitDirections", OffsetForMainHitDirections);
  v.Visit("OffsetForAdditionalHitPoints", OffsetForAdditionalHitPoints);
  v.Visit("MainHitDellayTime", MainHitDellayTime);
  v.Visit("AdditionalHitDellayTime", AdditionalHitDellayTime);
}

void DriftAIConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("ObstacleHitDistance", ObstacleHitDistance);
  v.Visit("HitPointHeight", HitPointHeight);
  v.Visit("ObstacleHitMask", ObstacleHitMask);
  v.Visit("HitDellayTime", HitDellayTime);
}

// Several names, such as "HitDellayTime" and "ObstacleHitMask", also occur in other driver
// records. They do not clash, because each record is nested under its asset's own field.
void PursuitAIConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("ObstacleHitMask", ObstacleHitMask);
  v.Visit("HitPointHeight", HitPointHeight);
  v.Visit("VisibilityArea", VisibilityArea);
  v.Visit("VisibilityAreaIgnoreObstacle", VisibilityAreaIgnoreObstacle);
  v.Visit("HitDellayTime", HitDellayTime);
}

}  // namespace Torvan

namespace Torvan::GameBalance {

void BaseAIConfigAsset::Reflect(Engine::FieldVisitor& v) {
  Engine::Asset::Reflect(v);
  v.Visit("AIConfig", AIConfig);
}

// The base call brings in the shared "AIConfig" record; without it a race asset would lose the
// common speeds and look-ahead distances. Inside this class RaceAIConfig means the member, not the
// type.
void RaceAIConfigAsset::Reflect(Engine::FieldVisitor& v) {
  BaseAIConfigAsset::Reflect(v);
  v.Visit("RaceAIConfig", RaceAIConfig);
}

void DriftAIConfigAsset::Reflect(Engine::FieldVisitor& v) {
  BaseAIConfigAsset::Reflect(v);
  v.Visit("DriftAIConfig", DriftAIConfig);
}

void PursuitAIConfigAsset::Reflect(Engine::FieldVisitor& v) {
  BaseAIConfigAsset::Reflect(v);
  v.Visit("PursuitAIConfig", PursuitAIConfig);
}

}  // namespace Torvan::GameBalance
