#include "Engine/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

constexpr float TwoPi = 6.28318531f;
// Slip ratios and angles divide by at least this contact speed, so a car at rest reads small
// slips instead of ratios of two tiny numbers.
constexpr float SlipSpeedFloor = 1.0f;  // m/s
// A contact this slow that slides this little grips with the curve's peak (static friction)
// rather than the curve's near-zero start, which would let a parked car roll away.
constexpr float StaticSpeed = 1.0f;      // m/s
constexpr float StaticSlipSpeed = 0.25f; // m/s
// Below this contact speed the tyre is held to an anchor point: one pass over the wheels leaves a
// small velocity error each step that would otherwise add up to a creep.
constexpr float AnchorSpeed = 0.1f;  // m/s
constexpr float AnchorReach = 0.05f; // m; a tyre dragged further lets go and grips afresh
constexpr float AnchorBias = 0.2f;   // share of the anchor error taken back per step
constexpr float AnchorMaxSpeed = 0.05f;  // m/s; the correction never shoves
constexpr float BumpStopBias = 0.2f;     // share of a bottomed-out overlap pushed out per step
constexpr float MinNormalDot = 0.1f;     // no suspension speed off near-vertical ground
constexpr float MinInverseMass = 1e-6f;  // caps the effective mass of immovable pairs (1000 t)
constexpr int MaxSubsteps = 64;

glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

/// 1 for a slow, barely sliding contact, falling to 0 as it speeds up or slides.
float StaticWeight(float speed, float slide) {
  return (1 - std::min(std::abs(speed) / StaticSpeed, 1.0f)) * (1 - std::min(std::abs(slide) / StaticSlipSpeed, 1.0f));
}

float AnchorVelocity(float error, float dt) {
  return std::clamp(-AnchorBias * error / dt, -AnchorMaxSpeed, AnchorMaxSpeed);
}

float InverseMassAt(const Rigidbody* body, const btVector3& point, const btVector3& direction) {
  const btRigidBody* native = body ? body->Native() : nullptr;
  return native ? native->computeImpulseDenominator(point, direction) : 0.0f;
}

}  // namespace

// ---- records ----

void WheelFrictionCurve::Reflect(FieldVisitor& visitor) {
  visitor.Visit("ExtremumSlip", ExtremumSlip);
  visitor.Visit("ExtremumValue", ExtremumValue);
  visitor.Visit("AsymptoteSlip", AsymptoteSlip);
  visitor.Visit("AsymptoteValue", AsymptoteValue);
  visitor.Visit("Stiffness", Stiffness);
}

float WheelFrictionCurve::Evaluate(float slip) const {
  const float x = std::abs(slip);
  if (!(x > 0)) return 0;
  float value = AsymptoteValue;
  if (x < ExtremumSlip) {
    const float t = x / ExtremumSlip;
    value = ExtremumValue * 0.5f * t * (3 - t * t);
  } else if (x < AsymptoteSlip) {
    const float t = (x - ExtremumSlip) / (AsymptoteSlip - ExtremumSlip);
    value = ExtremumValue + (AsymptoteValue - ExtremumValue) * t * t * (3 - 2 * t);
  }
  const float scaled = std::max(value, 0.0f) * std::max(Stiffness, 0.0f);
  return std::isfinite(scaled) ? scaled : 0.0f;
}

float WheelFrictionCurve::Peak() const {
  const float peak = std::max({ExtremumValue, AsymptoteValue, 0.0f}) * std::max(Stiffness, 0.0f);
  return std::isfinite(peak) ? peak : 0.0f;
}

bool WheelFrictionCurve::IsFinite() const {
  return std::isfinite(ExtremumSlip) && std::isfinite(ExtremumValue) && std::isfinite(AsymptoteSlip) &&
         std::isfinite(AsymptoteValue) && std::isfinite(Stiffness);
}

void SuspensionSpring::Reflect(FieldVisitor& visitor) {
  visitor.Visit("Spring", Spring);
  visitor.Visit("Damper", Damper);
  visitor.Visit("TargetPosition", TargetPosition);
}

// ---- the component ----

/// What the suspension ray found this step, in the frame of the contact.
struct WheelCollider::Contact {
  glm::vec3 Up{0};        // suspension axis, world
  glm::vec3 Point{0};
  glm::vec3 Normal{0};
  glm::vec3 Forward{0};   // steered rolling direction on the ground plane
  glm::vec3 Sideways{0};  // to the right on the ground plane
  glm::vec3 Velocity{0};  // of the body's material at the contact, relative to the ground
  glm::vec3 Gravity{0};   // that the body will feel over the coming step
  float Compression = 0;  // m, within the travel
  float Overlap = 0;      // m the ground reaches past full compression
  float NormalDot = 1;    // normal · suspension axis
  float NormalMass = 0;   // kg, effective at the contact along each direction
  float ForwardMass = 0;
  float SidewaysMass = 0;
  float Load = 0;         // N, the suspension's push this step
  Rigidbody* Ground = nullptr;
  Collider* GroundCollider = nullptr;
};

struct WheelCollider::SpinResult {
  float Impulse = 0;    // N·s on the body along Forward
  float Slip = 0;       // slip ratio after the last sub-step
  bool Locked = false;  // the brake held the wheel still through the last sub-step
};

void WheelCollider::Reflect(FieldVisitor& visitor) {
  Component::Reflect(visitor);
  visitor.Visit("Mass", Mass);
  visitor.Visit("Radius", Radius);
  visitor.Visit("WheelDampingRate", WheelDampingRate);
  visitor.Visit("SuspensionDistance", SuspensionDistance);
  visitor.Visit("Center", Center);
  visitor.Visit("Suspension", Suspension);
  visitor.Visit("ForwardFriction", ForwardFriction);
  visitor.Visit("SidewaysFriction", SidewaysFriction);
}

void WheelCollider::OnEnable() {
  _Body.Reset();
  _ReportedBadSetup = false;
  GetScene().GetRuntime().Physics().AddWheel(*this);
}

void WheelCollider::OnDisable() {
  GetScene().GetRuntime().Physics().RemoveWheel(*this);
  LoseContact();
  _AngularVelocity = 0;
}

bool WheelCollider::Refuse(float value, const char* what) const {
  if (std::isfinite(value)) return false;
  Log::Error("WheelCollider \"{}\": {} {} is not finite; the previous value stays", GetSceneObject().Name, what, value);
  return true;
}

void WheelCollider::SetMotorTorque(float torque) {
  if (!Refuse(torque, "motor torque")) _MotorTorque = torque;
}

void WheelCollider::SetBrakeTorque(float torque) {
  if (Refuse(torque, "brake torque")) return;
  if (torque < 0) {
    Log::Error("WheelCollider \"{}\": brake torque {} is below 0; the previous value stays", GetSceneObject().Name, torque);
    return;
  }
  _BrakeTorque = torque;
}

void WheelCollider::SetSteerAngle(float degrees) {
  if (!Refuse(degrees, "steer angle")) _SteerAngle = degrees;
}

float WheelCollider::Rpm() const { return _AngularVelocity * 60.0f / TwoPi; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!_Grounded) return false;
  hit = _Hit;
  return true;
}

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  const Transform& transform = GetTransform();
  const glm::mat4 toWorld = transform.LocalToWorld();
  const glm::vec3 up = glm::vec3(toWorld[1]);
  const float upLength = glm::length(up);
  position = glm::vec3(toWorld * glm::vec4(Center, 1));
  if (upLength > 0) position -= up / upLength * (SuspensionDistance - _Compression);
  rotation = transform.Rotation() * glm::angleAxis(glm::radians(_SteerAngle), glm::vec3(0, 1, 0)) *
             glm::angleAxis(_SpinAngle, glm::vec3(1, 0, 0));
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int below, int above) {
  if (!std::isfinite(speedThreshold) || speedThreshold < 0 || below < 1 || below > MaxSubsteps || above < 1 ||
      above > MaxSubsteps) {
    Log::Error("WheelCollider \"{}\": sub-steps {} below / {} above {} m/s refused; counts must be 1..{} and the "
               "speed finite and at least 0",
               GetSceneObject().Name, below, above, speedThreshold, MaxSubsteps);
    return;
  }
  _SubstepThreshold = speedThreshold;
  _SubstepsBelow = below;
  _SubstepsAbove = above;
}

Rigidbody* WheelCollider::AttachedRigidbody() const {
  if (Rigidbody* body = _Body.Get()) return body;
  return GetComponentInParent<Rigidbody>();
}

Rigidbody* WheelCollider::ResolveBody() {
  Rigidbody* body = _Body.Get();
  if (!body || !body->IsActiveAndEnabled()) {
    body = GetComponentInParent<Rigidbody>();
    _Body = body;
  }
  if (body && body->IsActiveAndEnabled() && body->Native()) return body;
  if (!_ReportedBadSetup) {
    Log::Error("WheelCollider \"{}\" has no active Rigidbody on itself or an ancestor; the wheel is idle",
               GetSceneObject().Name);
  }
  _ReportedBadSetup = true;
  return nullptr;
}

bool WheelCollider::SetupIsSound() {
  const bool sound = std::isfinite(Mass) && Mass > 0 && std::isfinite(Radius) && Radius > 0 &&
                     std::isfinite(SuspensionDistance) && SuspensionDistance >= 0 && std::isfinite(WheelDampingRate) &&
                     WheelDampingRate >= 0 && IsFinite(Center) && std::isfinite(Suspension.Spring) &&
                     std::isfinite(Suspension.Damper) && std::isfinite(Suspension.TargetPosition) &&
                     ForwardFriction.IsFinite() && SidewaysFriction.IsFinite();
  if (sound) {
    _ReportedBadSetup = false;
    return true;
  }
  if (!_ReportedBadSetup) {
    Log::Error("WheelCollider \"{}\": mass, radius, suspension and friction curves must be finite, mass and radius "
               "above 0; the wheel is idle",
               GetSceneObject().Name);
  }
  _ReportedBadSetup = true;
  return false;
}

// ---- the step ----

void WheelCollider::Simulate(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  Rigidbody* body = ResolveBody();
  if (!body || !SetupIsSound()) {
    LoseContact();
    return;
  }
  Contact contact;
  if (!ReadContact(*body, contact)) {
    LoseContact();
    SpinInAir(dt);
    return;
  }
  const float normalImpulse = SuspensionImpulse(contact, dt);
  contact.Load = normalImpulse / dt;
  if (std::getenv("WHEEL_DEBUG")) std::fprintf(stderr, "  %s comp=%.4f over=%.4f n=(%.3f %.3f %.3f) v=(%.4f %.4f %.4f) mn=%.1f mf=%.1f ms=%.1f J=%.2f\n", GetSceneObject().Name.c_str(), contact.Compression, contact.Overlap, contact.Normal.x, contact.Normal.y, contact.Normal.z, contact.Velocity.x, contact.Velocity.y, contact.Velocity.z, contact.NormalMass, contact.ForwardMass, contact.SidewaysMass, normalImpulse);
  const SpinResult spin = IntegrateSpin(contact, dt);
  // Friction ellipse: what the spin used of the forward grip is taken from the sideways grip.
  const float forwardCap = ForwardFriction.Peak() * normalImpulse;
  const float used = forwardCap > 0 ? std::min(std::abs(spin.Impulse) / forwardCap, 1.0f) : 1.0f;
  const float sidewaysRoom = SidewaysFriction.Peak() * normalImpulse * std::sqrt(1 - used * used);
  const float sideways = std::clamp(SidewaysImpulse(contact, dt), -sidewaysRoom, sidewaysRoom);

  const glm::vec3 impulse = contact.Normal * normalImpulse + contact.Forward * spin.Impulse + contact.Sideways * sideways;
  body->AddForceAtPosition(impulse, contact.Point, ForceMode::Impulse);
  if (contact.Ground) contact.Ground->AddForceAtPosition(-impulse, contact.Point, ForceMode::Impulse);
  UpdateAnchor(contact, spin.Locked);

  const float ahead = glm::dot(contact.Velocity, contact.Forward);
  const float across = glm::dot(contact.Velocity, contact.Sideways);
  _PreviousCompression = _HasPreviousCompression ? _Compression : contact.Compression;
  _HasPreviousCompression = true;
  _Compression = contact.Compression;
  _Grounded = true;
  _Hit.Point = contact.Point;
  _Hit.Normal = contact.Normal;
  _Hit.ForwardDir = contact.Forward;
  _Hit.SidewaysDir = contact.Sideways;
  _Hit.Force = contact.Load;
  _Hit.ForwardSlip = spin.Slip;
  _Hit.SidewaysSlip = std::atan(across / std::max(std::abs(ahead), SlipSpeedFloor));
  _Hit.ForwardForce = spin.Impulse / dt;
  _Hit.SidewaysForce = sideways / dt;
  if (_Hit.HitCollider.Get() != contact.GroundCollider) _Hit.HitCollider = contact.GroundCollider;
  _SpinAngle = std::remainder(_SpinAngle + _AngularVelocity * dt, TwoPi);
}

bool WheelCollider::ReadContact(Rigidbody& body, Contact& contact) {
  const glm::mat4 toWorld = GetTransform().LocalToWorld();
  const glm::vec3 up(toWorld[1]);
  const glm::vec3 ahead(toWorld[2]);
  const float upLength = glm::length(up);
  const float aheadLength = glm::length(ahead);
  if (!(upLength > 1e-6f) || !(aheadLength > 1e-6f) || !std::isfinite(upLength + aheadLength)) return false;
  contact.Up = up / upLength;
  const glm::vec3 origin(toWorld * glm::vec4(Center, 1));
  RaycastHit ray;
  PhysicsWorld& world = GetScene().GetRuntime().Physics();
  if (!world.Raycast(origin, -contact.Up, SuspensionDistance + Radius, ray, 0xffffffffu, &body)) return false;

  const float reach = SuspensionDistance + Radius - ray.Distance;
  contact.Compression = std::clamp(reach, 0.0f, SuspensionDistance);
  contact.Overlap = std::max(reach - SuspensionDistance, 0.0f);
  contact.Point = ray.Point;
  const float normalLength = glm::length(ray.Normal);
  contact.Normal = normalLength > 1e-6f ? ray.Normal / normalLength : contact.Up;
  contact.NormalDot = glm::dot(contact.Normal, contact.Up);

  // Rolling direction: the steered forward laid onto the ground; on ground facing the wheel
  // head-on the wheel's right axis decides instead.
  const glm::vec3 steered = glm::angleAxis(glm::radians(_SteerAngle), contact.Up) * (ahead / aheadLength);
  glm::vec3 side = glm::cross(contact.Normal, steered);
  if (glm::dot(side, side) < 1e-8f) {
    const glm::vec3 right = glm::normalize(glm::vec3(toWorld[0]));
    side = right - contact.Normal * glm::dot(right, contact.Normal);
  }
  contact.Sideways = glm::normalize(side);
  contact.Forward = glm::cross(contact.Sideways, contact.Normal);

  contact.GroundCollider = ray.HitCollider.Get();
  contact.Ground = ray.HitRigidbody.Get();
  if (contact.Ground && !contact.Ground->Native()) contact.Ground = nullptr;
  contact.Velocity = body.GetPointVelocity(contact.Point);
  if (contact.Ground) contact.Velocity -= contact.Ground->GetPointVelocity(contact.Point);
  contact.Gravity = ToGlm(body.Native()->getGravity());

  const btVector3 point = ToBt(contact.Point);
  const auto massAlong = [&](const glm::vec3& direction) {
    const btVector3 d = ToBt(direction);
    return 1.0f / std::max(InverseMassAt(&body, point, d) + InverseMassAt(contact.Ground, point, d), MinInverseMass);
  };
  contact.NormalMass = massAlong(contact.Normal);
  contact.ForwardMass = massAlong(contact.Forward);
  contact.SidewaysMass = massAlong(contact.Sideways);
  return IsFinite(contact.Velocity) && IsFinite(contact.Point);
}

float WheelCollider::SuspensionImpulse(const Contact& contact, float dt) const {
  const float normalSpeed = glm::dot(contact.Velocity, contact.Normal);  // below 0 while closing
  const float compressionSpeed = contact.NormalDot > MinNormalDot ? -normalSpeed / contact.NormalDot : 0.0f;
  const float spring = Suspension.Spring * (contact.Compression - Suspension.TargetPosition * SuspensionDistance);
  // The damper may stop the suspension within the step but never throw it the other way.
  const float damperCap = contact.NormalMass * std::abs(normalSpeed);
  const float damper = std::clamp(Suspension.Damper * compressionSpeed * dt, -damperCap, damperCap);
  float impulse = std::max(0.0f, spring * dt + damper);
  if (contact.Overlap > 0) {
    // Bottomed out: a one-sided stop against the closing speed the coming step would bring.
    const float closing = normalSpeed + glm::dot(contact.Gravity, contact.Normal) * dt + impulse / contact.NormalMass;
    const float wanted = BumpStopBias * contact.Overlap / dt;
    impulse += std::max(0.0f, (wanted - closing) * contact.NormalMass);
  }
  return impulse;
}

WheelCollider::SpinResult WheelCollider::IntegrateSpin(const Contact& contact, float dt) {
  // The spin and the body's motion at the contact, both as tread speeds along Forward. Each
  // sub-step solves tyre and brake together: the brake either holds the wheel (and the tyre holds
  // the body up to its grip) or slides at its full torque while the tyre couples wheel and body.
  const float inertia = SpinInertia();
  const float wheelMass = inertia / (Radius * Radius);
  const float bodyMass = contact.ForwardMass;
  const float pairMass = 1.0f / (1.0f / wheelMass + 1.0f / bodyMass);
  float tread = _AngularVelocity * Radius;
  float ground = glm::dot(contact.Velocity, contact.Forward);
  const int steps = glm::length(contact.Velocity) < _SubstepThreshold ? _SubstepsBelow : _SubstepsAbove;
  const float h = dt / static_cast<float>(steps);
  const float drive = _MotorTorque / Radius * h / wheelMass;
  const float brake = _BrakeTorque / Radius * h;
  const float keep = 1.0f / (1.0f + WheelDampingRate * h / inertia);
  const float pull = glm::dot(contact.Gravity, contact.Forward) * h;
  const float hold = _Anchored ? AnchorVelocity(glm::dot(contact.Point - _Anchor, contact.Forward), dt) : 0.0f;
  const float peak = ForwardFriction.Peak();
  SpinResult result;
  for (int i = 0; i < steps; ++i) {
    tread = (tread + drive) * keep;
    ground += pull;
    const float slide = tread - ground;
    const float grip = std::max(ForwardFriction.Evaluate(slide / std::max(std::abs(ground), SlipSpeedFloor)),
                                peak * StaticWeight(ground, slide));
    const float limit = grip * contact.Load * h;
    float tyre = std::clamp((hold - ground) * bodyMass, -limit, limit);
    const float brakeNeeded = tyre - tread * wheelMass;
    result.Locked = std::abs(brakeNeeded) <= brake;
    if (result.Locked) {
      tread = 0;
    } else {
      tread += std::copysign(brake, brakeNeeded) / wheelMass;
      tyre = std::clamp((tread - ground) * pairMass, -limit, limit);
      tread -= tyre / wheelMass;
    }
    ground += tyre / bodyMass;
    result.Impulse += tyre;
  }
  _AngularVelocity = tread / Radius;
  result.Slip = (tread - ground) / std::max(std::abs(ground), SlipSpeedFloor);
  return result;
}

float WheelCollider::SidewaysImpulse(const Contact& contact, float dt) const {
  const float ahead = glm::dot(contact.Velocity, contact.Forward);
  const float across = glm::dot(contact.Velocity, contact.Sideways);
  const float angle = std::atan(across / std::max(std::abs(ahead), SlipSpeedFloor));
  const float grip = std::max(SidewaysFriction.Evaluate(angle), SidewaysFriction.Peak() * StaticWeight(ahead, across));
  const float limit = grip * contact.Load * dt;
  const float hold = _Anchored ? AnchorVelocity(glm::dot(contact.Point - _Anchor, contact.Sideways), dt) : 0.0f;
  const float coming = across + glm::dot(contact.Gravity, contact.Sideways) * dt;
  return std::clamp((hold - coming) * contact.SidewaysMass, -limit, limit);
}

void WheelCollider::UpdateAnchor(const Contact& contact, bool locked) {
  const float ahead = glm::dot(contact.Velocity, contact.Forward);
  const float across = glm::dot(contact.Velocity, contact.Sideways);
  if (contact.Ground || std::max(std::abs(ahead), std::abs(across)) > AnchorSpeed) {
    _Anchored = false;
    return;
  }
  const glm::vec3 offset = contact.Point - _Anchor;
  if (!_Anchored || glm::length(offset) > AnchorReach) {
    _Anchor = contact.Point;
    _Anchored = true;
    return;
  }
  // A rolling wheel carries its anchor along; only a braked one is held in place lengthwise.
  if (!locked) _Anchor += contact.Forward * glm::dot(offset, contact.Forward);
}

void WheelCollider::SpinInAir(float dt) {
  const float inertia = SpinInertia();
  float spin = (_AngularVelocity + _MotorTorque / inertia * dt) / (1.0f + WheelDampingRate * dt / inertia);
  const float brake = _BrakeTorque / inertia * dt;
  spin = std::abs(spin) <= brake ? 0.0f : spin - std::copysign(brake, spin);
  _AngularVelocity = std::isfinite(spin) ? spin : 0.0f;
  _SpinAngle = std::remainder(_SpinAngle + _AngularVelocity * dt, TwoPi);
}

void WheelCollider::LoseContact() {
  _Grounded = false;
  _Anchored = false;
  _Compression = 0;
  _PreviousCompression = 0;
  _HasPreviousCompression = false;
  _Hit = WheelHit{};
}

}  // namespace Engine
