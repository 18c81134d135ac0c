/*
 * Lists the engine's tuning fields for reflection and forces the numeric ones into usable ranges.
 * ClampRanges changes the record in place and leaves the notes in the caller's FieldRanges, which
 * does the reporting. Some limits are themselves fields of the record, so the order of the clamps
 * matters.
 */
#include "vehicles/EngineConfig.h"

#include "vehicles/FieldRanges.h"

namespace Torvan {

namespace {
constexpr float MaxTorque = 1e5f;
constexpr float MaxEngineRpm = 30000;
constexpr float MaxRate = 1000;   // 1/s; anything faster follows within one step anyway
constexpr float MaxShare = 10;    // extra torque shares
// Leaves room well above the usual curve factor of about 1.
constexpr float MaxCurveValue = 10;
}  // namespace

// The names match those passed to FieldRanges in ClampRanges, so a logged note points to the field
// as it is authored.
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

void EngineConfig::ClampRanges(FieldRanges& ranges) {
  ranges.Clamp(MaxMotorTorque, 0, MaxTorque, "MaxMotorTorque");
  ranges.ClampCurve(MotorTorqueFromRpmCurve, 0, MaxCurveValue, "MotorTorqueFromRpmCurve");
  // MinRPM comes before MaxRPM because its clamped value is the lower limit there. With MinRPM
  // 8000 and MaxRPM 7000, MaxRPM is raised to 8000.
  ranges.Clamp(MinRPM, 0, MaxEngineRpm, "MinRPM");
  ranges.Clamp(MaxRPM, MinRPM, MaxEngineRpm, "MaxRPM");
  ranges.Clamp(RPMEngineToRPMWheelsFast, 0, MaxRate, "RPMEngineToRPMWheelsFast");
  ranges.Clamp(RPMEngineToRPMWheelsSlow, 0, MaxRate, "RPMEngineToRPMWheelsSlow");
  ranges.Clamp(CutOffRPM, 0, MaxEngineRpm, "CutOffRPM");
  // Relies on CutOffRPM being clamped already. A cut-off of 6000 lowers a target of 6400 to 6000,
  // so the limiter cannot pull the engine up.
  ranges.Clamp(TargetCutOffRPM, 0, CutOffRPM, "TargetCutOffRPM");
  ranges.Clamp(CutOffTime, 0, 10, "CutOffTime");
  ranges.Clamp(TurboIncreaseSpeed, 0, MaxRate, "TurboIncreaseSpeed");
  ranges.Clamp(TurboDecreaseSpeed, 0, MaxRate, "TurboDecreaseSpeed");
  ranges.Clamp(TurboAdditionalTorque, 0, MaxShare, "TurboAdditionalTorque");
  ranges.Clamp(BoostAmount, 0, 3600, "BoostAmount");
  ranges.Clamp(BoostAdditionalPower, 0, MaxShare, "BoostAdditionalPower");
  ranges.Clamp(ProbabilityBackfire, 0, 1, "ProbabilityBackfire");
  ranges.Clamp(RPMToNextGear, 0, MaxEngineRpm, "RPMToNextGear");
  ranges.Clamp(RPMToPrevGearDiff, 0, MaxEngineRpm, "RPMToPrevGearDiff");
}

}  // namespace Torvan
