/*
 * Lists the steering fields for serialization and forces tuned numbers into fixed limits.
 * ClampRanges passes each number or curve with its bounds and field name to FieldRanges, which
 * does the clamping and keeps the notes.
 */
#include "vehicles/SteerConfig.h"

#include "vehicles/FieldRanges.h"

namespace Torvan {

namespace {
// Upper bound of both speed fields; 200 m/s is 720 km/h.
constexpr float MaxSpeed = 200;        // m/s
// At this rate the widest lock ClampRanges allows, 80 degrees, is crossed in 0.008 s.
constexpr float MaxSteerRate = 10000;  // degrees per second
constexpr float MaxYawHelp = 10;       // rad/s added per step
}  // namespace

void SteerConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("MaxSteerAngle", MaxSteerAngle);
  v.Visit("EnableSteerLimit", EnableSteerLimit);
  v.Visit("SteerLimitCurve", SteerLimitCurve);
  v.Visit("SteerChangeSpeedToVelocity", SteerChangeSpeedToVelocity);
  v.Visit("SteerChangeSpeedFromVelocity", SteerChangeSpeedFromVelocity);
  v.Visit("MaxVelocityAngleForHelp", MaxVelocityAngleForHelp);
  v.Visit("MinSpeedForHelp", MinSpeedForHelp);
  v.Visit("HelpDriftIntensity", HelpDriftIntensity);
  v.Visit("HandBrakeAngularHelpCurve", HandBrakeAngularHelpCurve);
  v.Visit("DriftResistanceCurve", DriftResistanceCurve);
  v.Visit("MaxSpeedForMaxAngularHelp", MaxSpeedForMaxAngularHelp);
  v.Visit("ABS", ABS);
  v.Visit("TCS", TCS);
}

// EnableSteerLimit is absent because a bool has no range. As an example, a MaxSteerAngle of 95
// becomes 80 and a HelpDriftIntensity of -0.2 becomes 0.
void SteerConfig::ClampRanges(FieldRanges& ranges) {
  ranges.Clamp(MaxSteerAngle, 0, 80, "MaxSteerAngle");
  ranges.ClampCurve(SteerLimitCurve, 0, 1, "SteerLimitCurve");
  ranges.ClampCurve(SteerChangeSpeedToVelocity, 0, MaxSteerRate, "SteerChangeSpeedToVelocity");
  ranges.ClampCurve(SteerChangeSpeedFromVelocity, 0, MaxSteerRate, "SteerChangeSpeedFromVelocity");
  ranges.Clamp(MaxVelocityAngleForHelp, 0, 180, "MaxVelocityAngleForHelp");
  ranges.Clamp(MinSpeedForHelp, 0, MaxSpeed, "MinSpeedForHelp");
  ranges.Clamp(HelpDriftIntensity, 0, 1, "HelpDriftIntensity");
  // The two yaw-help curves may go below zero, unlike the lock and rate curves, so their range is
  // symmetric around 0.
  ranges.ClampCurve(HandBrakeAngularHelpCurve, -MaxYawHelp, MaxYawHelp, "HandBrakeAngularHelpCurve");
  ranges.ClampCurve(DriftResistanceCurve, -MaxYawHelp, MaxYawHelp, "DriftResistanceCurve");
  ranges.Clamp(MaxSpeedForMaxAngularHelp, 0, MaxSpeed, "MaxSpeedForMaxAngularHelp");
  ranges.Clamp(ABS, 0, 1, "ABS");
  ranges.Clamp(TCS, 0, 1, "TCS");
}

}  // namespace Torvan
