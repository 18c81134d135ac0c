/*
 * Adds car effects to those of the base class, which finds the vehicle and must therefore run
 * first in OnCreate and OnUpdate. Exhaust and boost are polled every frame, while backfire and
 * engine damage react to actions of the car and its engine part. The car is kept as a handle and
 * looked up again at each use.
 */
#include "effects/CarVFX.h"

#include "damage/DamageableObject.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

// Below this engine load the exhaust shows nothing.
constexpr float MinExhaustLoad = 0.1f;

void EmitOneEach(const std::vector<Engine::Handle<Engine::ParticleSystem>>& effects) {
  for (const Engine::Handle<Engine::ParticleSystem>& effect : effects) {
    if (effect) effect->Emit(1);
  }
}

void Show(const Engine::Handle<Engine::SceneObject>& stage, bool active) {
  if (stage) stage->SetActive(active);
}

}  // namespace

void CarVFX::Reflect(Engine::FieldVisitor& v) {
  VehicleVFX::Reflect(v);
  v.Visit("ExhaustParticles", ExhaustParticles);
  v.Visit("BackFireParticles", BackFireParticles);
  v.Visit("BoostParticles", BoostParticles);
  v.Visit("EngineHealth75Particles", EngineHealth75Particles);
  v.Visit("EngineHealth50Particles", EngineHealth50Particles);
  v.Visit("EngineHealth25Particles", EngineHealth25Particles);
}

void CarVFX::OnCreate() {
  VehicleVFX::OnCreate();
  if (!Vehicle()) return;  // the base logged it and switched off
  // The base accepts other kinds of vehicle too, so the type is checked here before _Car is set.
  auto* car = dynamic_cast<CarController*>(Vehicle());
  if (!car) {
    DisableWithoutVehicle();
    return;
  }
  _Car = car;
  for (const auto* stage : {&EngineHealth75Particles, &EngineHealth50Particles, &EngineHealth25Particles}) {
    Show(*stage, false);
  }
  if (DamageableObject* engine = car->EngineDamageableObject.Get()) {
    // The reported value is ignored and the share is read afresh, because the stages need a
    // fraction, not an amount. Car and engine are looked up again, as either may be gone by then.
    engine->OnChangeHealthAction.Add(*this, [this](float) {
      if (const CarController* c = Car(); c && c->EngineDamageableObject) {
        ShowEngineHealth(c->EngineDamageableObject->HealthPercent());
      }
    });
  }
  car->BackFireAction.Add(*this, [this] { EmitOneEach(BackFireParticles); });
}

void CarVFX::OnUpdate() {
  VehicleVFX::OnUpdate();
  const CarController* car = Car();
  if (!car) return;
  if (!ExhaustParticles.empty() && car->EngineLoad() >= MinExhaustLoad) EmitOneEach(ExhaustParticles);
  if (car->InBoost() && car->CurrentAcceleration() > 0) EmitOneEach(BoostParticles);
}

// Sets all three stages on every call, so recovering health switches them off again: 0.2 shows the
// 50 and 25 stages, 0.6 only the 75 one, 0.8 none.
void CarVFX::ShowEngineHealth(float healthPercent) {
  Show(EngineHealth75Particles, healthPercent > 0.5f && healthPercent <= 0.75f);
  Show(EngineHealth50Particles, healthPercent <= 0.5f);
  Show(EngineHealth25Particles, healthPercent <= 0.25f);
}

}  // namespace Torvan
