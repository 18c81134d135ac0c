#include "common/OtherExtentions.h"

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan::OtherExtentions {

void SetActive(Engine::Component& obj, bool value) { obj.GetSceneObject().SetActive(value); }

void SetLayerRecursively(Engine::SceneObject& obj, std::int32_t layer) {
  if (layer < 0 || layer > 31) {
    // Checked once here so a bad layer is one line, not one per object of the tree.
    Engine::Log::Error("SetLayerRecursively: object \"{}\": layer {} is outside 0..31", obj.Name, layer);
    return;
  }
  obj.SetLayer(layer);
  for (Engine::Transform* child : obj.GetTransform().Children()) SetLayerRecursively(child->GetSceneObject(), layer);
}

}  // namespace Torvan::OtherExtentions
