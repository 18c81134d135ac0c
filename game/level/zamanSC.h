#pragma once
// Resets the game speed when a level starts.

#include "Engine/Scene/Component.h"

namespace Torvan {

/// On its first frame, sets the time scale to 1, so a slow-motion setting of the level before
/// does not carry into this one.
class zamanSC : public Engine::Component {
 public:
  void OnStart() override;
};

}  // namespace Torvan
