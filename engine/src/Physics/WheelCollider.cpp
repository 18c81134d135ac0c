#include "Engine/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "BulletMath.h"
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
// A body slower than this is held to the pose it came to rest in: the wheels' shares stop it only
// part of the way each step, and the left-over would add up to a creep. Every wheel of the body
// tracks the same pose by the same rule from the same body state, so they never pull apart.
constexpr float RestSpeed = 0.05f;   // m/s at the centre of mass, and rad/s of spin
constexpr float RestReach = 0.05f;   // m; a body pushed further lets go and settles afresh
constexpr float RestBias = 0.2f;     // share of the displacement taken back per step
constexpr float RestMaxSpeed = 0.05f;  // m/s; the correction never shoves
constexpr float BumpStopBias = 0.2f;     // share of a bottomed-out overlap pushed out per step
constexpr float MinNormalDot = 0.1f;     // no suspension speed off near-vertical ground
constexpr float MinInverseMass = 1e-6f;  // caps the effective mass of immovable pairs (1000 t)
constexpr int MaxSubsteps = 64;
constexpr float SphereStartSlack = 1e-4f;  // m; a sphere cast hitting this soon started touching

/// 1 for a slow, barely sliding contact, falling to 0 as it speeds up or slides.
float StaticWeight(float speed, float slide) {
  return (1 - std::min(std::abs(speed) / StaticSpeed, 1.0f)) * (1 - std::min(std::abs(slide) / StaticSlipSpeed, 1.0f));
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
  float NormalMass = 0;   // kg, effective at the contact along Normal, Forward and Sideways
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
  visitor.Visit("ProbeLayerMask", ProbeLayerMask);
  visitor.Visit("Probe", Probe);
  visitor.Visit("ProbeRadius", ProbeRadius);
}

void WheelCollider::OnEnable() {
  _Body.Reset();
  _ReportedBadSetup = false;
  RecountSiblings();
  if (PhysicsWorld* world = GetScene().Physics()) world->AddWheel(*this);
}

void WheelCollider::OnDisable() {
  if (PhysicsWorld* world = GetScene().Physics()) world->RemoveWheel(*this);
  RecountSiblings();
  LoseContact();
  _AngularVelocity = 0;
}

void WheelCollider::StopSpin() {
  _AngularVelocity = 0;
  _Resting = false;
}

void WheelCollider::RecountSiblings() {
  _WheelsOnBody = 0;
  if (Rigidbody* body = AttachedRigidbody()) {
    for (WheelCollider* wheel : body->GetComponentsInChildren<WheelCollider>()) wheel->_WheelsOnBody = 0;
  }
}

int WheelCollider::WheelsOnBody(Rigidbody& body) {
  if (_WheelsOnBody > 0) return _WheelsOnBody;
  for (const WheelCollider* wheel : body.GetComponentsInChildren<WheelCollider>()) {
    if (wheel->IsActiveAndEnabled() && wheel->AttachedRigidbody() == &body) ++_WheelsOnBody;
  }
  _WheelsOnBody = std::max(_WheelsOnBody, 1);
  return _WheelsOnBody;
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

void WheelCollider::IgnoreBody(Rigidbody& body) {
  if (!IsIgnoring(body)) _IgnoredBodies.emplace_back(&body);
}

void WheelCollider::StopIgnoring(Rigidbody& body) {
  std::erase_if(_IgnoredBodies, [&](const Handle<Rigidbody>& ignored) { return ignored.Get() == &body; });
}

bool WheelCollider::IsIgnoring(const Rigidbody& body) const {
  return std::any_of(_IgnoredBodies.begin(), _IgnoredBodies.end(),
                     [&](const Handle<Rigidbody>& ignored) { return ignored.Get() == &body; });
}

std::span<const Rigidbody* const> WheelCollider::BodiesToPass(const Rigidbody& body) {
  std::erase_if(_IgnoredBodies, [](const Handle<Rigidbody>& ignored) { return !ignored; });
  _PassScratch.clear();
  _PassScratch.push_back(&body);
  for (const Handle<Rigidbody>& ignored : _IgnoredBodies) _PassScratch.push_back(ignored.Get());
  return _PassScratch;
}

Rigidbody* WheelCollider::ResolveBody() {
  Rigidbody* body = _Body.Get();
  if (!body || !body->IsActiveAndEnabled()) {
    body = GetComponentInParent<Rigidbody>();
    _Body = body;
    _WheelsOnBody = 0;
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
  const bool sound =
      std::isfinite(Mass) && Mass > 0 && std::isfinite(Radius) && Radius > 0 && std::isfinite(SuspensionDistance) &&
      SuspensionDistance >= 0 && std::isfinite(WheelDampingRate) && WheelDampingRate >= 0 && IsFinite(Center) &&
      std::isfinite(Suspension.Spring) && std::isfinite(Suspension.Damper) && std::isfinite(Suspension.TargetPosition) &&
      ForwardFriction.IsFinite() && SidewaysFriction.IsFinite() && std::isfinite(ProbeRadius) && ProbeRadius >= 0;
  if (sound) {
    _ReportedBadSetup = false;
    return true;
  }
  if (!_ReportedBadSetup) {
    Log::Error(
        "WheelCollider \"{}\": mass, radius, suspension and friction curves must be finite, mass and radius "
        "above 0, probe radius at least 0; the wheel is idle",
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
  TrackRest(*body);
  Contact contact;
  if (!ReadContact(*body, contact)) {
    LoseContact();
    SpinInAir(dt);
    return;
  }
  const float normalImpulse = SuspensionImpulse(contact, dt);
  contact.Load = normalImpulse / dt;
  const SpinResult spin = IntegrateSpin(contact, dt);
  // Friction ellipse: what the spin used of the forward grip is taken from the sideways grip.
  const float forwardCap = ForwardFriction.Peak() * normalImpulse;
  const float used = forwardCap > 0 ? std::min(std::abs(spin.Impulse) / forwardCap, 1.0f) : 1.0f;
  const float sidewaysRoom = SidewaysFriction.Peak() * normalImpulse * std::sqrt(1 - used * used);
  const float sideways = std::clamp(SidewaysImpulse(contact, dt), -sidewaysRoom, sidewaysRoom);

  // Forces held over the step like gravity, so a body at rest reads no speed between steps. The
  // ground pushes back along its normal; along the strut, a tilted body would be pushed along.
  const glm::vec3 force =
      (contact.Normal * normalImpulse + contact.Forward * spin.Impulse + contact.Sideways * sideways) / dt;
  body->AddForceAtPosition(force, contact.Point, ForceMode::Force);
  if (contact.Ground) contact.Ground->AddForceAtPosition(-force, contact.Point, ForceMode::Force);

  const float ahead = glm::dot(contact.Velocity, contact.Forward);
  const float across = glm::dot(contact.Velocity, contact.Sideways);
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

bool WheelCollider::ProbeBounds(glm::vec3& min, glm::vec3& max) const {
  const glm::mat4 toWorld = GetTransform().LocalToWorld();
  const glm::vec3 up(toWorld[1]);
  const float upLength = glm::length(up);
  const float reach = SuspensionDistance + Radius;
  const float sphere = std::abs(SphereRadius());
  if (!(upLength > 1e-6f) || !std::isfinite(upLength + reach + sphere)) return false;
  const glm::vec3 origin(toWorld * glm::vec4(Center, 1));
  const glm::vec3 top = origin + up / upLength * sphere;  // a sphere starts above Center
  const glm::vec3 bottom = origin - up / upLength * reach;
  const glm::vec3 grow(std::max(std::abs(Radius), sphere));
  min = glm::min(top, bottom) - grow;
  max = glm::max(top, bottom) + grow;
  return IsFinite(min) && IsFinite(max);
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
  if (!CastProbe(body, origin, contact.Up, ray)) return false;

  const float reach = SuspensionDistance + Radius - ray.Distance;
  contact.Compression = std::clamp(reach, 0.0f, SuspensionDistance);
  contact.Overlap = std::max(reach - SuspensionDistance, 0.0f);
  contact.Point = ray.Point;
  const float normalLength = glm::length(ray.Normal);
  contact.Normal = normalLength > 1e-6f ? ray.Normal / normalLength : contact.Up;
  contact.NormalDot = glm::dot(contact.Normal, contact.Up);
  if (!(contact.NormalDot > 0)) return false;  // the back of a surface, or a wall met edge-on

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
  const auto massAt = [&](const btVector3& at, const glm::vec3& direction) {
    const btVector3 d = ToBt(direction);
    return 1.0f / std::max(InverseMassAt(&body, at, d) + InverseMassAt(contact.Ground, at, d), MinInverseMass);
  };
  contact.NormalMass = massAt(point, contact.Normal);
  // The wheels of a body grip together, each from what it saw at the start of the step, so each
  // takes its share of what it takes to stop the body sliding as a whole (pushed at ground level
  // under its centre of mass); alone they would stop it several times over and throw it back.
  const glm::vec3 centre = ToGlm(body.Native()->getCenterOfMassPosition());
  const btVector3 under = ToBt(centre + contact.Up * glm::dot(contact.Point - centre, contact.Up));
  const float share = 1.0f / static_cast<float>(WheelsOnBody(body));
  contact.ForwardMass = std::min(massAt(point, contact.Forward), massAt(under, contact.Forward) * share);
  contact.SidewaysMass = std::min(massAt(point, contact.Sideways), massAt(under, contact.Sideways) * share);
  return IsFinite(contact.Velocity) && IsFinite(contact.Point);
}

bool WheelCollider::CastProbe(Rigidbody& body, const glm::vec3& origin, const glm::vec3& up, RaycastHit& hit) {
  // Distance is that of the tyre's bottom below Center either way, so the compression reads alike.
  PhysicsWorld& world = GetScene().GetRuntime().Physics();
  const auto mask = static_cast<std::uint32_t>(ProbeLayerMask);
  const std::span<const Rigidbody* const> pass = BodiesToPass(body);
  const float reach = SuspensionDistance + Radius;
  if (Probe == WheelProbe::Sphere) {
    const float radius = SphereRadius();
    if (world.SphereCast(origin + up * radius, radius, -up, reach, hit, mask, pass) &&
        hit.Distance > SphereStartSlack && glm::dot(hit.Normal, up) > 0) {
      return true;
    }
  }
  return world.Raycast(origin, -up, reach, hit, mask, pass);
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
  const float perWheel = 1.0f / wheelMass;  // inverse masses: the loop below runs up to 64 times
  const float perBody = 1.0f / contact.ForwardMass;
  const float pairMass = 1.0f / (perWheel + perBody);
  float tread = _AngularVelocity * Radius;
  float ground = glm::dot(contact.Velocity, contact.Forward);
  const int steps = glm::length(contact.Velocity) < _SubstepThreshold ? _SubstepsBelow : _SubstepsAbove;
  const float h = dt / static_cast<float>(steps);
  const float drive = _MotorTorque / Radius * h * perWheel;
  const float brake = _BrakeTorque / Radius * h;
  const float keep = 1.0f / (1.0f + WheelDampingRate * h / inertia);
  const float pull = glm::dot(contact.Gravity, contact.Forward) * h;
  const float peak = ForwardFriction.Peak();
  const float loadStep = contact.Load * h;
  const float hold = RestVelocity(contact, contact.Forward, dt);  // only a braked wheel holds lengthwise
  SpinResult result;
  for (int i = 0; i < steps; ++i) {
    tread = (tread + drive) * keep;
    ground += pull;
    const float slide = tread - ground;
    const float grip = std::max(ForwardFriction.Evaluate(slide / std::max(std::abs(ground), SlipSpeedFloor)),
                                peak * StaticWeight(ground, slide));
    const float limit = grip * loadStep;
    float tyre = std::clamp((hold - ground) * contact.ForwardMass, -limit, limit);
    const float brakeNeeded = tyre - tread * wheelMass;
    result.Locked = std::abs(brakeNeeded) <= brake;
    if (result.Locked) {
      tread = 0;
    } else {
      tread += std::copysign(brake, brakeNeeded) * perWheel;
      tyre = std::clamp((tread - ground) * pairMass, -limit, limit);
      tread -= tyre * perWheel;
    }
    ground += tyre * perBody;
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
  const float coming = across + glm::dot(contact.Gravity, contact.Sideways) * dt;
  return std::clamp((RestVelocity(contact, contact.Sideways, dt) - coming) * contact.SidewaysMass, -limit, limit);
}

void WheelCollider::TrackRest(const Rigidbody& body) {
  const float speed = std::max(glm::length(body.Velocity()), glm::length(body.AngularVelocity()));
  const glm::vec3 position = body.Position();
  if (_Resting && (speed > 2 * RestSpeed || glm::length(position - _RestPosition) > RestReach)) _Resting = false;
  if (!_Resting && speed < RestSpeed) {
    _Resting = true;
    _RestPosition = position;
    _RestRotation = body.Rotation();
  }
}

float WheelCollider::RestVelocity(const Contact& contact, const glm::vec3& direction, float dt) const {
  if (!_Resting || contact.Ground) return 0;
  // Where this contact point would be had the body stayed in its resting pose.
  const Rigidbody& body = *_Body.Get();
  const glm::vec3 local = glm::inverse(body.Rotation()) * (contact.Point - body.Position());
  const glm::vec3 resting = _RestPosition + _RestRotation * local;
  const float error = glm::dot(contact.Point - resting, direction);
  return std::clamp(-RestBias * error / dt, -RestMaxSpeed, RestMaxSpeed);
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
  _Compression = 0;
  _Hit = WheelHit{};
}

}  // namespace Engine
