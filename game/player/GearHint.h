#pragma once
// A newcomer in a car with a hand-shifted gearbox presses the throttle and only hears the engine
// rev: this tells them which keys put a gear in.

#include <string>

#include "player/InitializePlayer.h"

namespace Torvan {

/// While the bound car has no automatic gearbox, stands in neutral and the throttle has been held
/// for Delay seconds, shows Format (keys filled in as KeysText does) on the Text of its object;
/// hides it as soon as a gear is in, the throttle is let go or the car moves off. Hidden while no
/// car is bound.
class GearHint : public InitializePlayer {
 public:
  // ---- authored ----
  std::string Format = "Hand-shifted gearbox: {NextGear} puts first gear in, {PrevGear} reverse";
  float Delay = 1;  ///< s of throttle in neutral before the hint shows, 0..

  void Reflect(Engine::FieldVisitor& v) override;
  bool Initialize(VehicleController* vehicle) override;
  void OnUpdate() override;

  bool Shown() const { return _Shown; }

 private:
  void Show(bool shown);

  float _HeldFor = 0;
  bool _Shown = false;
};

}  // namespace Torvan
