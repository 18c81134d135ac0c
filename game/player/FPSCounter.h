#pragma once
// Shows the measured frame rate in the text label on its own object.

#include <cstdint>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/Graphic.h"

namespace Torvan {

/// Counts frames for UpdateTime seconds of frame time, then shows frames / seconds rounded to
/// an integer and starts over; the frame that shows the result is not counted. Without a text
/// label on its object it counts but shows nothing.
class FPSCounter : public Engine::Component {
 public:
  // ---- authored ----
  /// s, the measuring interval, > 0.
  float UpdateTime = 0.3f;

  void Reflect(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnAfterUpdate() override;

  /// The label taken from its own object at start.
  Engine::Text* Text() const { return _Text.Get(); }
  /// Frames counted in the current interval.
  std::int32_t FpsCount() const { return _FpsCount; }
  /// s of frame time accumulated in the current interval.
  float Timer() const { return _Timer; }

 private:
  Engine::Handle<Engine::Text> _Text;
  std::int32_t _FpsCount = 0;
  float _Timer = 0;
};

}  // namespace Torvan
