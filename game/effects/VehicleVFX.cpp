/*
 * Drives a vehicle's wheel and collision effects from two directions: a per-frame pass over its
 * wheels, and callbacks subscribed on the vehicle in OnCreate. OnCreate has to find the vehicle
 * first, since it also makes the holder for the trails and one trail slot per wheel. A skid trail
 * moves from the free queue to a wheel's slot, then to a waiting routine while it fades, and back
 * to the queue. First and continuing contacts meet in one function behind a shared time gate.
 */
#include "effects/VehicleVFX.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "vehicles/GroundConfig.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {

// Below this the vehicle is taken as resting against what it touches: no scraping effects.
constexpr float MinStaySpeed = 1;
// m/s of difference between two bodies that still counts as scraping rather than riding along.
constexpr float MinStayVelocityDifference = 5;
// m/s of the faster of body and rim at which speed-dependent ground particles are full size.
constexpr float FullEffectSpeed = 30;

// Circumference times revolutions per second, 2πr × RPM / 60, shortened. A 0.3 m wheel at 1000 RPM
// gives about 31.4 m/s, just past FullEffectSpeed.
float RimSpeed(const Wheel& wheel) { return wheel.Radius() * std::numbers::pi_v<float> * wheel.RPM() / 30; }

}  // namespace

void CollissionParticles::Reflect(Engine::FieldVisitor& v) {
  v.Visit("Particles", Particles);
  v.Visit("CollisionLayer", CollisionLayer);
  v.Visit("MinMagnitudeCollision", MinMagnitudeCollision);
  v.Visit("MaxMagnitudeCollision", MaxMagnitudeCollision);
}

void VehicleVFX::Reflect(Engine::FieldVisitor& v) {
  Component::Reflect(v);
  v.Visit("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
  v.Visit("DefaultCollisionParticles", DefaultCollisionParticles);
  v.Visit("CollisionParticlesList", CollisionParticlesList);
  v.Visit("TrailRef", TrailRef);
}

VehicleController* VehicleVFX::Vehicle() const { return _Vehicle.Get(); }

void VehicleVFX::DisableWithoutVehicle() {
  Engine::Log::Error("[{}] VehicleVFX without VehicleController in parent", GetSceneObject().Name);
  SetEnabled(false);
}

void VehicleVFX::OnCreate() {
  // Comes before the vehicle check, so the template is hidden even when the component then
  // disables itself.
  if (TrailRef) TrailRef->GetSceneObject().SetActive(false);
  VehicleController* vehicle = GetComponentInParent<VehicleController>(true);
  if (!vehicle) {
    DisableWithoutVehicle();
    return;
  }
  _Vehicle = Engine::Handle<VehicleController>(vehicle);
  vehicle->ResetVehicleAction.Add(*this, [this] { ResetAllTrails(); });
  vehicle->CollisionAction.Add(
      *this, [this](VehicleController& v, const Engine::Collision& c) { PlayCollisionParticles(v, c); });
  vehicle->CollisionStayAction.Add(
      *this, [this](VehicleController& v, const Engine::Collision& c) { OnCollisionStay(v, c); });
  // Top level, so marks and sparks stay where they were made when the vehicle goes.
  Engine::SceneObject& holder = GetScene().CreateObject("Effects for " + vehicle->GetSceneObject().Name);
  _ParentForEffects = Engine::Handle<Engine::Transform>(&holder.GetTransform());
  // Slots share their index with the vehicle's Wheels and are sized only here, so that list must
  // keep its length and order afterwards.
  _ActiveTrails.assign(vehicle->Wheels.size(), {});
}

void VehicleVFX::OnUpdate() {
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return;
  const float random = GetScene().GetRuntime().GetRandom().Value();  // one draw shared by every wheel
  for (const Engine::Handle<Wheel>& handle : vehicle->Wheels) {
    Wheel* wheel = handle.Get();
    if (!wheel) continue;
    EmitGroundParticle(*wheel, random);
    const bool slip = wheel->HasForwardSlip() || wheel->HasSideSlip();
    // Visibility is not tested here, so trails are laid even while ground particles are
    // suppressed.
    UpdateTrail(*wheel, slip && !wheel->IsDead() && !wheel->StopEmitFX() && wheel->IsGrounded());
  }
}

// Dereferences the vehicle unchecked; OnUpdate has already made sure it exists.
void VehicleVFX::EmitGroundParticle(const Wheel& wheel, float random) {
  const VehicleController& vehicle = *Vehicle();
  const GroundConfig* ground = wheel.CurrentGroundConfig().get();
  if (wheel.IsDead() || !ground || !vehicle.VehicleIsVisible()) return;
  const bool slip = wheel.HasForwardSlip() || wheel.HasSideSlip();
  // A slipping wheel on ground without SlipParticles emits nothing; it does not fall back to
  // IdleParticles.
  Engine::ParticleSystem* effect = (slip ? ground->SlipParticles : ground->IdleParticles).Get();
  if (!effect) return;
  const float kT = ground->TemperatureDependent ? wheel.WheelTemperature() : 1.0f;
  const float kS = ground->SpeedDependent
                       ? std::clamp(std::max(vehicle.CurrentSpeed(), RimSpeed(wheel)) / FullEffectSpeed, 0.0f, 1.0f)
                       : 1.0f;
  // With random 0.5, no temperature dependence and 15 m/s on speed-dependent ground, k is 0.5 × 1
  // × 0.5 = 0.25. A StartSize of 2 would shrink to 0.5 and is raised to the floor of 1, while the
  // lifetime has no floor and drops to a quarter of LifetimeMax.
  const float k = random * kT * kS;
  const Engine::WheelHit& hit = wheel.GetHit();
  const glm::vec3 wheelPosition = wheel.GetTransform().Position();
  const glm::vec3 bodyVelocity = vehicle.RB() ? vehicle.RB()->Velocity() : glm::vec3(0);
  Engine::ParticleEmitParams params;
  params.Position = glm::vec3(wheelPosition.x, hit.Point.y, wheelPosition.z);
  params.Velocity = hit.SidewaysDir * hit.SidewaysSlip - hit.ForwardDir * hit.ForwardSlip + bodyVelocity;
  params.StartSize = std::max(k * effect->StartSize, 1.0f);
  params.StartLifetime = k * effect->LifetimeMax;
  params.StartColor = effect->StartColor;
  effect->Emit(params, 1);
}

void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return;
  const auto found = std::find(vehicle->Wheels.begin(), vehicle->Wheels.end(), Engine::Handle<Wheel>(&wheel));
  const auto index = static_cast<std::size_t>(found - vehicle->Wheels.begin());
  // A wheel that is not found gets the index Wheels.size(), which is past the last slot and ends
  // here.
  if (index >= _ActiveTrails.size()) return;
  Engine::TrailRenderer* active = _ActiveTrails[index].Get();
  if (hasSlip) {
    const Engine::Transform* view = wheel.WheelView.Get();
    const glm::vec3 centre = view ? view->Position() : wheel.GetTransform().Position();
    // From the wheel centre down by the radius, then back up by the offset: a 0.35 m wheel puts
    // the trail 0.30 m below the centre, along the wheel's own up axis.
    const glm::vec3 p = centre + wheel.GetTransform().Up() * (OffsetHitHeightForTrail - wheel.Radius());
    if (active) {
      active->GetTransform().SetPosition(p);
    } else if (Engine::TrailRenderer* trail = GetTrail(p)) {
      trail->GetTransform().SetParent(&wheel.GetTransform(), true);
      _ActiveTrails[index] = Engine::Handle<Engine::TrailRenderer>(trail);
    }
  } else if (active) {
    ReleaseTrail(index);
  }
}

Engine::TrailRenderer* VehicleVFX::GetTrail(const glm::vec3& startPos) {
  Engine::TrailRenderer* trail = nullptr;
  while (!trail && !_FreeTrails.empty()) {
    trail = _FreeTrails.front().Get();  // a trail destroyed meanwhile is skipped
    _FreeTrails.pop_front();
  }
  if (!trail) {
    if (!TrailRef) {
      Engine::Log::Error("[{}] VehicleVFX has no TrailRef; no skid trail laid", GetSceneObject().Name);
      return nullptr;
    }
    trail = GetScene().Instantiate(*TrailRef, _ParentForEffects.Get());
    if (!trail) return nullptr;
    ++_TrailsMade;
  }
  trail->GetTransform().SetPosition(startPos);
  trail->GetSceneObject().SetActive(true);
  // Cleared after the move, so no streak is drawn from the place where the trail last lay.
  trail->Clear();
  return trail;
}

void VehicleVFX::SetTrailAsFree(Engine::TrailRenderer& trail) {
  StartRoutine(WaitVisibleTrail(Engine::Handle<Engine::TrailRenderer>(&trail)));
}

void VehicleVFX::ReleaseTrail(std::size_t wheelIndex) {
  if (Engine::TrailRenderer* trail = _ActiveTrails[wheelIndex].Get()) SetTrailAsFree(*trail);
  // The slot empties at once although the trail is still fading, so a new slip on this wheel takes
  // another trail.
  _ActiveTrails[wheelIndex] = {};
}

void VehicleVFX::ResetAllTrails() {
  for (std::size_t i = 0; i < _ActiveTrails.size(); ++i) ReleaseTrail(i);
}

// The handle is taken by value because the routine outlives the call that starts it. The trail can
// be destroyed during the wait, hence the second check, and it joins the queue only at the end, so
// a fading mark is not reused.
Engine::Routine VehicleVFX::WaitVisibleTrail(Engine::Handle<Engine::TrailRenderer> trail) {
  if (!trail) co_return;
  trail->GetTransform().SetParent(_ParentForEffects.Get(), true);  // the mark stays where it was laid
  co_await Engine::WaitSeconds{trail->Time};
  if (!trail) co_return;
  trail->Clear();
  trail->GetSceneObject().SetActive(false);
  _FreeTrails.push_back(trail);
}

void VehicleVFX::OnCollisionStay(VehicleController& vehicle, const Engine::Collision& collision) {
  if (vehicle.CurrentSpeed() < MinStaySpeed) return;
  const Engine::Rigidbody* other = collision.OtherRigidbody.Get();
  const glm::vec3 own = vehicle.RB() ? vehicle.RB()->Velocity() : glm::vec3(0);
  if (other) {
    const glm::vec3 difference = other->Velocity() - own;
    // Squares are compared to spare the root: a difference of 4 m/s gives 16 against 25 and is
    // dropped, 6 m/s gives 36 and plays. Contacts without a rigid body skip this test.
    if (glm::dot(difference, difference) <= MinStayVelocityDifference * MinStayVelocityDifference) return;
  }
  PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::PlayCollisionParticles(VehicleController& vehicle, const Engine::Collision& collision) {
  const float now = GetScene().GetRuntime().GetTime().GameTime;
  if (!vehicle.VehicleIsVisible() || now - _LastCollisionTime < MinTimeBetweenCollisions) return;
  // Stamped before an effect is chosen, so a hit that finds none still uses up the interval.
  _LastCollisionTime = now;
  const glm::vec3 v = collision.RelativeVelocity;
  const float speed = glm::length(v);
  // Guards the division when the bodies barely move relative to each other; strength is then 0.
  const glm::vec3 d = speed > 0.00001f ? v / speed : glm::vec3(0);
  const glm::vec3 normal = collision.Contacts.empty() ? glm::vec3(0) : collision.Contacts.front().Normal;
  // A 10 m/s hit at 60 degrees to the first contact's normal counts as 5.
  const float strength = speed * std::abs(glm::dot(d, normal));  // the head-on part of the impact
  const Engine::SceneObject* other = collision.OtherObject.Get();
  Engine::ParticleSystem* effect = GetParticlesForCollision(other ? other->Layer() : 0, strength);
  if (!effect) return;
  for (const Engine::ContactPoint& contact : collision.Contacts) {
    effect->GetTransform().SetPosition(contact.Point);
    effect->Play(true);
  }
}

Engine::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float strength) const {
  // Layer 3 becomes bit 8, which a mask of 12 contains. A layer outside 0..31 gets no bit, since
  // such a shift is undefined, and ends at the default effect.
  const std::uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
  for (const CollissionParticles& entry : CollisionParticlesList) {
    if ((static_cast<std::uint32_t>(entry.CollisionLayer) & bit) != 0 && entry.MinMagnitudeCollision <= strength &&
        strength < entry.MaxMagnitudeCollision) {
      // A matching entry with no Particles returns nullptr and so silences the hit rather than
      // falling through to the default.
      return entry.Particles.Get();
    }
  }
  return DefaultCollisionParticles.Get();
}

}  // namespace Torvan
