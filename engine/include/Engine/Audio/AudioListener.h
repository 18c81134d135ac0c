#pragma once
// The ears of the scene: where 3D sounds are heard from.

#include "Engine/Scene/Component.h"

namespace Engine {

/// Hears from its object's position, facing its +z with +y up. It has no authored fields.
///
/// Enabled listeners on active objects are registered with the audio world in the order they
/// were enabled, and only the first one counts; when more than one is enabled the audio world
/// says so in one information line. With none enabled, sounds are heard from the world origin.
class AudioListener final : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
