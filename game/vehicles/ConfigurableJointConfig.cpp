/*
 * Hands the trailer joint's settings to a field visitor under fixed names, and copies them onto a
 * joint the trailer has just made.
 */
#include "vehicles/ConfigurableJointConfig.h"

namespace Torvan {

void ConfigurableJointConfig::Reflect(Engine::FieldVisitor& v) {
  v.Visit("Axis", Axis);
  v.Visit("XMotion", XMotion);
  v.Visit("YMotion", YMotion);
  v.Visit("ZMotion", ZMotion);
  v.Visit("AngularXMotion", AngularXMotion);
  v.Visit("AngularYMotion", AngularYMotion);
  v.Visit("AngularZMotion", AngularZMotion);
  v.Visit("HighAngularXLimit", HighAngularXLimit);
  v.Visit("LowAngularXLimit", LowAngularXLimit);
  v.Visit("AngularYLimit", AngularYLimit);
  v.Visit("AngularZLimit", AngularZLimit);
  v.Visit("BrakeForce", BrakeForce);
  v.Visit("BreakTorque", BreakTorque);
}

// BrakeForce and BreakTorque are not copied here: the trailer keeps the joint unbreakable until
// its linear limit has shrunk to 0, then sets both itself.
void ConfigurableJointConfig::ApplyTo(Engine::ConfigurableJoint& joint) const {
  joint.Axis = Axis;
  joint.XMotion = XMotion;
  joint.YMotion = YMotion;
  joint.ZMotion = ZMotion;
  joint.AngularXMotion = AngularXMotion;
  joint.AngularYMotion = AngularYMotion;
  joint.AngularZMotion = AngularZMotion;
  // Degrees; x takes separate ends, while y and z are symmetric, so 20 allows -20 to 20.
  joint.HighAngularXLimit.Limit = HighAngularXLimit;
  joint.LowAngularXLimit.Limit = LowAngularXLimit;
  joint.AngularYLimit.Limit = AngularYLimit;
  joint.AngularZLimit.Limit = AngularZLimit;
}

}  // namespace Torvan
