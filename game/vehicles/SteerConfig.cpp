#include "vehicles/SteerConfig.h"

namespace Torvan {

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

}  // namespace Torvan
