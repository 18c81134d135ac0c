#pragma once
// A car's own effects on top of the wheel and collision ones: exhaust, boost, backfire, engine smoke.

#include <vector>

#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/SceneObject.h"
#include "effects/VehicleVFX.h"

namespace Torvan {

class CarController;

/// Each frame, besides the base effects: one exhaust puff per exhaust effect while EngineLoad is
/// at least 0.1, one boost particle per boost effect while boosting and accelerating. A backfire
/// emits one particle per backfire effect. The engine-damage objects show by the engine part's
/// health: the 75 stage above a half up to three quarters, the 50 stage at a half or less, the
/// 25 stage at a quarter or less (with the 50 one).
///
/// On a vehicle that is not a car: one error line, and it disables itself.
class CarVFX final : public VehicleVFX {
 public:
  std::vector<Engine::Handle<Engine::ParticleSystem>> ExhaustParticles;
  std::vector<Engine::Handle<Engine::ParticleSystem>> BackFireParticles;
  std::vector<Engine::Handle<Engine::ParticleSystem>> BoostParticles;
  Engine::Handle<Engine::SceneObject> EngineHealth75Particles;  ///< optional
  Engine::Handle<Engine::SceneObject> EngineHealth50Particles;  ///< optional
  Engine::Handle<Engine::SceneObject> EngineHealth25Particles;  ///< optional

  void Reflect(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

  CarController* Car() const { return _Car.Get(); }
  /// Shows the engine-damage stages for a health share `healthPercent` (0..1).
  void ShowEngineHealth(float healthPercent);

 private:
  Engine::Handle<CarController> _Car;
};

}  // namespace Torvan
