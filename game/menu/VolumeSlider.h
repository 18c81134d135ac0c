#pragma once
// The menu's master volume: a slider over the game's whole sound.

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Slider.h"

namespace Torvan {

/// Shows the master volume on Slider (0..1) at its first frame and sets it while the slider
/// moves; the window keeps the volume between runs.
class VolumeSlider : public Engine::Component {
 public:
  // ---- authored ----
  Engine::Handle<Engine::Slider> Slider;  ///< required; without it nothing happens

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
};

}  // namespace Torvan
