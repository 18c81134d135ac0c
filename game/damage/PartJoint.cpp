/*
 * Turns one authored hinge set-up into engine values. Problem tells whether the set-up can make a
 * hinge, ApplyTo writes the resting state, and AirflowFactor and AirflowSpring work out the spring
 * for the current speed. These methods only read the set-up, so the same one can be applied again.
 */
#include "damage/PartJoint.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "Engine/Core/MathUtil.h"

namespace Torvan {

void PartJoint::Reflect(Engine::FieldVisitor& v) {
  v.Visit("hingeAnchor", hingeAnchor);
  v.Visit("hingeAxis", hingeAxis);
  v.Visit("useLimits", useLimits);
  v.Visit("minLimit", minLimit);
  v.Visit("maxLimit", maxLimit);
  v.Visit("bounciness", bounciness);
  v.Visit("useSpring", useSpring);
  v.Visit("springTargetPosition", springTargetPosition);
  v.Visit("springForce", springForce);
  v.Visit("springDamper", springDamper);
  v.Visit("UseDetachSpeed", UseDetachSpeed);
  v.Visit("springTargetPositionMaxSpeed", springTargetPositionMaxSpeed);
  v.Visit("springForceMaxSpeed", springForceMaxSpeed);
  v.Visit("maxDetachSpeed", maxDetachSpeed);
  v.Visit("carDirection", carDirection);
  v.Visit("DetachTime", DetachTime);
}

std::string PartJoint::Problem() const {
  // Tested before the length, because a NaN length compares false with the limit below and would
  // pass as a good axis.
  if (!Engine::IsFinite(hingeAxis)) return "hingeAxis is not finite";
  // The engine would quietly fall back to some axis; the panel would swing the wrong way.
  if (glm::dot(hingeAxis, hingeAxis) < 1e-12f) return "hingeAxis is zero";
  if (!Engine::IsFinite(hingeAnchor)) return "hingeAnchor is not finite";
  return {};
}

void PartJoint::ApplyTo(Engine::HingeJoint& hinge, const glm::vec3& initialPos) const {
  hinge.Anchor = hingeAnchor;
  hinge.Axis = hingeAxis;
  // Fitted pose, not wherever the part sits when the body is made.
  hinge.AutoConfigureConnectedAnchor = false;
  // A part fitted at (1, 0.5, 0) with its anchor at (0, 0, 0.4) hangs from (1, 0.5, 0.4) on the
  // parent, even if it has been moved since.
  hinge.ConnectedAnchor = initialPos + hingeAnchor;
  hinge.EnableCollision = false;
  hinge.BreakTorque = std::numeric_limits<float>::infinity();
  hinge.UseLimits = useLimits;
  hinge.Limits.Min = minLimit;
  hinge.Limits.Max = maxLimit;
  hinge.Limits.Bounciness = bounciness;
  hinge.UseSpring = useSpring;
  hinge.Spring.Spring = springForce;
  hinge.Spring.Damper = springDamper;
  hinge.Spring.TargetPosition = springTargetPosition;
}

float PartJoint::AirflowFactor(float speed) const {
  // Written as a negation so that NaN also ends here, along with the zero that would divide below.
  if (!(maxDetachSpeed > 0)) return 0;
  // With maxDetachSpeed 30, a speed of 15 gives 0.5 and 45 gives 1.
  return std::clamp(speed / maxDetachSpeed, 0.0f, 1.0f);
}

Engine::JointSpring PartJoint::AirflowSpring(float factor, int direction) const {
  Engine::JointSpring spring;
  // From springForce 10 to springForceMaxSpeed 50, a factor of 0.5 gives 30.
  spring.Spring = springForce + (springForceMaxSpeed - springForce) * factor;
  spring.Damper = springDamper;
  // Unlike the strength, the target angle isn't blended: it switches with the direction, and
  // standing still (0) counts as moving along carDirection.
  spring.TargetPosition = direction >= 0 ? springTargetPositionMaxSpeed : springTargetPosition;
  return spring;
}

}  // namespace Torvan
