/*
 * Keeps a label's help in step with the key bindings: Write stores the bindings' revision and
 * rebuilds the text, and OnUpdate calls it again only when that number differs.
 */
#include "player/KeysText.h"

#include "Engine/Core/Log.h"
#include "Engine/Input/ActiveBindings.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Graphic.h"
#include "player/KeyNames.h"

namespace Torvan {

void KeysText::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Format", Format);
}

void KeysText::OnEnable() { Write(); }

void KeysText::OnUpdate() {
  if (GetScene().GetRuntime().Bindings().Revision() != _Revision) Write();
}

void KeysText::Write() {
  const Engine::ActiveBindings& bindings = GetScene().GetRuntime().Bindings();
  // Stored before the Text is looked up, so an object without one is not retried every frame.
  _Revision = bindings.Revision();
  auto* text = GetSceneObject().GetComponent<Engine::Text>();
  if (!text) return;
  std::string unknown;
  text->Text = WithKeys(bindings, Format, unknown);
  if (!unknown.empty() && !_Reported) {
    Engine::Log::Error("KeysText on \"{}\": \"{}\" is not an input", GetSceneObject().Name, unknown);
    _Reported = true;
  }
}

}  // namespace Torvan
