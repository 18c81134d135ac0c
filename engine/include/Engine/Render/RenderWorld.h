#pragma once
// The render-side state the game reads: which renderers are visible to the enabled cameras.

#include "Engine/Runtime.h"

namespace Engine {

/// Owned by the runtime. Computes visibility after each frame's updates, headless too; the
/// windowed backend draws from the same lists.
class RenderWorld final : public System {
 public:
  explicit RenderWorld(Runtime& runtime);
  ~RenderWorld() override;
  void Present() override;

 private:
  Runtime& _Runtime;
};

}  // namespace Engine
