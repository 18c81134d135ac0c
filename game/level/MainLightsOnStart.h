#pragma once
// Night levels: every car's head lamps come on as the car appears, the player's included.

#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {

class CarLighting;

/// Looks for new vehicle lightings every few frames (cars spawned, switched or rebuilt later
/// count too) and switches each one's main lights on once; switching them off again is the
/// driver's business. A lighting is taken only once it has lamps, so one whose start has not run
/// yet is not passed over.
class MainLightsOnStart : public Engine::Component {
 public:
  // ---- authored ----
  int ScanEveryFrames = 15;  ///< frames between looks for new lightings, 1..

  void Reflect(Engine::FieldVisitor& v) override;
  void OnUpdate() override;

  /// Lightings already switched on, kept while they live.
  std::size_t SwitchedCount() const { return _Switched.size(); }

 private:
  std::vector<Engine::Handle<CarLighting>> _Switched;
  int _FramesToScan = 0;
};

}  // namespace Torvan
