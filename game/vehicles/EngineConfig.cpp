#include "vehicles/EngineConfig.h"

namespace Torvan {

void EngineConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("MaxMotorTorque", MaxMotorTorque);
  v.Visit("MotorTorqueFromRpmCurve", MotorTorqueFromRpmCurve);
  v.Visit("MaxRPM", MaxRPM);
  v.Visit("MinRPM", MinRPM);
  v.Visit("RPMEngineToRPMWheelsFast", RPMEngineToRPMWheelsFast);
  v.Visit("RPMEngineToRPMWheelsSlow", RPMEngineToRPMWheelsSlow);
  v.Visit("CutOffRPM", CutOffRPM);
  v.Visit("TargetCutOffRPM", TargetCutOffRPM);
  v.Visit("CutOffTime", CutOffTime);
  v.Visit("EnableTurbo", EnableTurbo);
  v.Visit("TurboIncreaseSpeed", TurboIncreaseSpeed);
  v.Visit("TurboDecreaseSpeed", TurboDecreaseSpeed);
  v.Visit("TurboAdditionalTorque", TurboAdditionalTorque);
  v.Visit("EnableBoost", EnableBoost);
  v.Visit("BoostAmount", BoostAmount);
  v.Visit("BoostAdditionalPower", BoostAdditionalPower);
  v.Visit("ProbabilityBackfire", ProbabilityBackfire);
  v.Visit("RPMToNextGear", RPMToNextGear);
  v.Visit("RPMToPrevGearDiff", RPMToPrevGearDiff);
}

}  // namespace Torvan
