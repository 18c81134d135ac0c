/*
 * Connects menu buttons to scene loads, toggles the main menu and keeps the gamepad choices in the
 * engine's preferences. The buttons are wired once in OnCreate, while Escape is polled each frame.
 * The static gamepad accessors need no Menu object, only a running engine.
 */
#include "player/Menu.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/Preferences.h"
#include "Engine/Input/Input.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "player/GameController.h"

namespace Torvan {

namespace {

std::int32_t StoredInt(const char* key) {
  Engine::Runtime* runtime = Engine::Runtime::Current();
  // Without a running engine a read quietly gives 0, the same as a key that was never stored;
  // StoreInt logs an error in that case.
  return runtime ? runtime->GetPreferences().GetInt(key, 0) : 0;
}

void StoreInt(const char* key, std::int32_t value) {
  Engine::Runtime* runtime = Engine::Runtime::Current();
  if (!runtime) {
    Engine::Log::Error("Menu: no running engine to store \"{}\" in", key);
    return;
  }
  runtime->GetPreferences().SetInt(key, value);
}

}  // namespace

void Menu::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("ButtonScenes", ButtonScenes);
  v.Visit("CanHideMainMenu", CanHideMainMenu);
  v.Visit("MainParent", MainParent);
  v.Visit("HelpTextGO", HelpTextGO);
}

void Menu::OnCreate() {
  if (CanHideMainMenu && MainParent) MainParent->SetActive(false);
  Engine::Runtime& runtime = GetScene().GetRuntime();
  for (const ButtonScene& entry : ButtonScenes) {
    if (!entry.Btn) continue;
    // The listener captures its own copy of the name, so a click does not depend on the
    // ButtonScenes entry, and later edits to the list do not change what a wired button loads.
    const std::string scene = entry.Scene.SceneName;
    entry.Btn->OnClick.Add(*this, [&runtime, scene] { runtime.LoadScene(scene); });
  }
  if (GameController::IsMobilePlatform() && HelpTextGO) HelpTextGO->SetActive(false);
}

void Menu::OnUpdate() {
  if (!CanHideMainMenu || !MainParent) return;
  if (GetScene().GetRuntime().GetInput().GetKeyDown(Engine::Key::Escape)) {
    MainParent->SetActive(!MainParent->ActiveSelf());
  }
}

std::int32_t Menu::LastSelectedGamepadP1() { return StoredInt("GamePadP1"); }
void Menu::SetLastSelectedGamepadP1(std::int32_t value) { StoreInt("GamePadP1", value); }
std::int32_t Menu::LastSelectedGamepadP2() { return StoredInt("GamePadP2"); }
void Menu::SetLastSelectedGamepadP2(std::int32_t value) { StoreInt("GamePadP2", value); }

}  // namespace Torvan
