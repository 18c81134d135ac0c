/*
 * Enters the UI components in the shared TypeRegistry, each under its class name as a string.
 * Slider is registered itself, while Selectable, whose Reflect it extends, is not.
 */
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Slider.h"

namespace Engine {

void RegisterUiTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.RegisterComponent<Canvas>("Canvas");
  registry.RegisterComponent<RectTransform>("RectTransform");
  registry.RegisterComponent<Image>("Image");
  registry.RegisterComponent<Text>("Text");
  registry.RegisterComponent<Button>("Button");
  registry.RegisterComponent<Slider>("Slider");
}

}  // namespace Engine
