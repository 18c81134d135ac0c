/*
 * Fades a label to transparent after the chosen trigger event and then destroys its object. Both
 * trigger hooks lead to one guarded start, and the fade runs as a routine that advances once per
 * frame.
 */
#include "player/DisappearingText.h"

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace Torvan {

void DisappearingText::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Text", Text);
  v.Visit("DisappearTime", DisappearTime);
  v.Visit("Action", Action);
}

void DisappearingText::OnTriggerEnter(Engine::Collider& /*other*/) {
  if (Action == DisappearAction::OnEnter) StartFade();
}

void DisappearingText::OnTriggerExit(Engine::Collider& /*other*/) {
  if (Action == DisappearAction::OnExit) StartFade();
}

void DisappearingText::StartFade() {
  if (_DisappearCoroutine) return;
  _DisappearCoroutine = StartRoutine(OnDisappear());
}

Engine::Routine DisappearingText::OnDisappear() {
  float timer = DisappearTime;
  while (timer > 0) {
    timer -= GetScene().GetRuntime().GetTime().DeltaTime;
    // A DisappearTime of zero or less skips the loop, so it is not divided by here.
    if (Text) Text->Color.a = timer / DisappearTime;
    co_await Engine::WaitFrame{};
  }
  Destroy(GetSceneObject());
}

}  // namespace Torvan
