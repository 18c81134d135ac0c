#pragma once
// A label placed in the level that fades out and removes itself once something passes through
// its trigger volume.

#include <cstdint>

#include "Engine/Render/TextMesh.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {

/// Which trigger event starts the fade.
enum class DisappearAction : std::int32_t { OnEnter = 0, OnExit = 1 };

/// Put it on an object with a trigger collider. Any collider entering (OnEnter) or leaving
/// (OnExit) the volume starts one fade of Text's alpha from 1 to 0 over DisappearTime, after
/// which the label's object is destroyed; contacts during the fade change nothing. Without a
/// Text the fade still runs and removes the object.
class DisappearingText : public Engine::Component {
 public:
  // ---- authored ----
  Engine::Handle<Engine::TextMesh> Text;  ///< the label that fades
  float DisappearTime = 3;         ///< s, fade duration, > 0 (0 or less removes it at the end of the frame)
  DisappearAction Action = DisappearAction::OnEnter;  ///< which trigger event starts the fade

  void Reflect(Engine::FieldVisitor& v) override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;

  /// The fade routine: alpha = time left / DisappearTime each frame, then the object goes.
  Engine::Routine OnDisappear();
  /// A fade has started (and the label has not gone yet).
  bool DisappearCoroutine() const { return static_cast<bool>(_DisappearCoroutine); }

 private:
  void StartFade();

  Engine::RoutineHandle _DisappearCoroutine;
};

}  // namespace Torvan

template <>
struct Engine::EnumTraits<Torvan::DisappearAction> {
  static constexpr Engine::EnumMember Members[] = {{"OnEnter", 0}, {"OnExit", 1}};
};
