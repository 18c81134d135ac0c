/*
 * Exposes a bike's tuning values by name and forces them into ranges the riding code can work
 * with. BikeController clamps them once at creation, before its physics steps evaluate the curves
 * and limits.
 */
#include "vehicles/BikeConfig.h"

#include "vehicles/FieldRanges.h"

namespace Torvan {

namespace {
constexpr float MaxSpeed = 100;      // m/s
constexpr float MaxRollRate = 100;   // rad/s
constexpr float MaxAirRate = 1;      // rad/s added per step
}  // namespace

void BikeConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("SpeedRollAngle", SpeedRollAngle);
  v.Visit("RollAngualrLimit", RollAngualrLimit);
  v.Visit("MaxHeightDiffWheelsForChangeCom", MaxHeightDiffWheelsForChangeCom);
  v.Visit("MaxPitchAngularInAir", MaxPitchAngularInAir);
  v.Visit("MaxYawAngularInAir", MaxYawAngularInAir);
  v.Visit("MaxReverseSpeedForCrash", MaxReverseSpeedForCrash);
  v.Visit("MaxSqrGForceForCrash", MaxSqrGForceForCrash);
  v.Visit("TargetReverseSpeed", TargetReverseSpeed);
}

void BikeConfig::ClampRanges(FieldRanges& ranges) {
  ranges.ClampCurve(SpeedRollAngle, -90, 90, "SpeedRollAngle");
  // The lower bound of 0 matters: ControlRoll clamps the roll between -limit and limit, which
  // needs a limit that is not negative.
  ranges.ClampCurve(RollAngualrLimit, 0, MaxRollRate, "RollAngualrLimit");
  // A zero height would divide the weight shift by zero.
  ranges.Clamp(MaxHeightDiffWheelsForChangeCom, 0.01f, 10, "MaxHeightDiffWheelsForChangeCom");
  ranges.Clamp(MaxPitchAngularInAir, 0, MaxAirRate, "MaxPitchAngularInAir");
  ranges.Clamp(MaxYawAngularInAir, 0, MaxAirRate, "MaxYawAngularInAir");
  ranges.Clamp(MaxReverseSpeedForCrash, 0, MaxSpeed, "MaxReverseSpeedForCrash");
  // Compared with a squared speed change, so the default of 100 means a jump of 10 m/s within one
  // step.
  ranges.Clamp(MaxSqrGForceForCrash, 0, 1e6f, "MaxSqrGForceForCrash");
  ranges.Clamp(TargetReverseSpeed, 0, MaxSpeed, "TargetReverseSpeed");
}

}  // namespace Torvan
