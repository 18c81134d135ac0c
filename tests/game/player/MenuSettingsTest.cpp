/*
 * Checks the settings labels, the FPS counter and the menu by running frames, feeding clicks or
 * keys, and reading back both the text shown and the runtime's state. Stored settings are also
 * read through a second Preferences object opened on the same file, which proves that they reached
 * the disk. Several tests restart the runtime for each case, and what a component reads at its
 * start, such as a stored level, is put in place before the component is added.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Preferences.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "PlayerFixture.h"
#include "player/FPSCounter.h"
#include "player/Menu.h"
#include "player/QualitySwitch.h"
#include "player/TargetFrameSwitch.h"

namespace {

using MenuSettingsTest = TorvanTest::PlayerSceneTest;

/// A 100 px label in the top-left corner of a pixel-sized canvas, carrying a T.
template <class T>
T& AddLabel(Engine::Scene& scene) {
  // T needs a CurrentFpsText member that takes the label's Text. The text is assigned here, before
  // the caller runs the first frame.
  Engine::SceneObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<Engine::Canvas>()->ScaleMode = Engine::CanvasScaleMode::ConstantPixelSize;
  Engine::SceneObject& label = scene.CreateObject("Label", &canvas.GetTransform());
  auto* rect = label.AddComponent<Engine::RectTransform>();
  // With anchors and pivot in the top-left corner the label covers the first 100 px each way, so a
  // click at window point (50, 50) lands in its middle.
  rect->AnchorMin = rect->AnchorMax = rect->Pivot = {0, 1};
  rect->SizeDelta = {100, 100};
  auto* text = label.AddComponent<Engine::Text>();
  T* component = label.AddComponent<T>();
  component->CurrentFpsText = text;
  return *component;
}

TEST_F(MenuSettingsTest, QualityCyclesThroughTheLevelsWrapsAndIsStoredUnderQuality) {
  const struct {
    int Stored;  ///< -1: never stored
    const char* Shown;
    int AfterClick;
    const char* ShownAfter;
  } cases[] = {
      {2, "Quality: High", 0, "Quality: Low"},
      {0, "Quality: Low", 1, "Quality: Medium"},
      {-1, "Quality: High", 0, "Quality: Low"},  // the engine starts at its highest level
  };
  for (const auto& c : cases) {
    // The click in the previous case stored a level. Without this removal the -1 case would find
    // that value instead of no value.
    std::filesystem::remove(_Content / "preferences.json");
    Restart();
    if (c.Stored >= 0) RuntimeRef().GetPreferences().SetInt("Quality", c.Stored);
    auto& quality = AddLabel<Torvan::QualitySwitch>(GetScene());
    RunFrames(1);
    EXPECT_EQ(quality.CurrentFpsText->Text, c.Shown);
    // With nothing stored the expected level is 2, the highest of the three, and one click wraps
    // it to 0.
    EXPECT_EQ(RuntimeRef().QualityLevel(), c.Stored >= 0 ? c.Stored : 2);
    // A click on the label: pressed and released over it.
    Feed([](Engine::Input& in) {
      in.SetMousePosition({50, 50});
      in.SetMouseButton(Engine::MouseButton::Left, true);
    });
    // Press and release go into separate frames so that the UI sees the button go down and then
    // up.
    RunFrames(1);
    Feed([](Engine::Input& in) { in.SetMouseButton(Engine::MouseButton::Left, false); });
    RunFrames(1);
    EXPECT_EQ(RuntimeRef().QualityLevel(), c.AfterClick);
    EXPECT_EQ(quality.CurrentFpsText->Text, c.ShownAfter);
    EXPECT_EQ(Engine::Preferences(_Content / "preferences.json").GetInt("Quality", -1), c.AfterClick) << "on disk";
  }
}

TEST_F(MenuSettingsTest, AStoredQualityOutsideTheLevelsIsOneErrorAndTheNearestLevel) {
  // The levels run from 0 to 2, so 7 is brought down to 2.
  RuntimeRef().GetPreferences().SetInt("Quality", 7);
  auto& quality = AddLabel<Torvan::QualitySwitch>(GetScene());
  RunFrames(1);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(RuntimeRef().QualityLevel(), 2);
  EXPECT_EQ(quality.QualityIndex(), 2);
  EXPECT_EQ(quality.CurrentFpsText->Text, "Quality: High");
}

TEST_F(MenuSettingsTest, TheFrameCapStartsAtThePlatformDefaultAndClicksToggleIt) {
  for (const bool mobile : {false, true}) {
    RestartAs(mobile);
    auto& cap = AddLabel<Torvan::TargetFrameSwitch>(GetScene());
    RunFrames(1);
    const int first = mobile ? 30 : 60;
    const int second = mobile ? 60 : 30;
    EXPECT_EQ(RuntimeRef().TargetFrameRate(), first);
    EXPECT_EQ(cap.CurrentFpsText->Text, "Max FPS: " + std::to_string(first));
    // Calls the click handler directly, so this test does not depend on where the label lies. The
    // second click has to bring back the first cap, which shows a toggle between 30 and 60.
    cap.OnPointerClick({});
    EXPECT_EQ(cap.CurrentFpsText->Text, "Max FPS: " + std::to_string(second));
    cap.OnPointerClick({});
    EXPECT_EQ(RuntimeRef().TargetFrameRate(), first);
  }
}

TEST_F(MenuSettingsTest, TheCounterShowsTheFrameRateAboutEveryInterval) {
  Engine::SceneObject& label = GetScene().CreateObject("Fps");
  auto* text = label.AddComponent<Engine::Text>();
  auto* counter = label.AddComponent<Torvan::FPSCounter>();
  int shown = 0;
  for (int frame = 0; frame < 60; ++frame) {
    // Emptied before each frame, so any text found afterwards was written by the counter in that
    // very frame.
    text->Text.clear();
    RuntimeRef().Frame(1.0f / 60);
    if (!text->Text.empty()) {
      ++shown;
      EXPECT_EQ(text->Text, "60") << "frame " << frame;
      EXPECT_EQ(counter->FpsCount(), 0);
    }
  }
  // At 60 frames a second 0.3 s is about 18 frames; with the frame that shows the result that
  // makes about 19, which fits three times into the 60 frames run here.
  EXPECT_EQ(shown, 3) << "every 0.3 s counted plus the frame that shows it";
}

TEST_F(MenuSettingsTest, EscapeShowsAndHidesTheMainMenuOnlyWhenItMayBeHidden) {
  for (const bool canHide : {false, true}) {
    Restart();
    Engine::SceneObject& main = GetScene().CreateObject("Main");
    Engine::SceneObject& menuObject = GetScene().CreateObject("Menu");
    menuObject.SetActive(false);  // the fields are set before its creation step runs
    auto* menu = menuObject.AddComponent<Torvan::Menu>();
    menu->CanHideMainMenu = canHide;
    menu->MainParent = &main;
    menuObject.SetActive(true);
    EXPECT_EQ(main.ActiveSelf(), !canHide) << "hidden from the start when it may be hidden";
    Tap(Engine::Key::Escape);
    // The first Escape leaves the main menu visible in both cases: it was never hidden, or it is
    // shown again. Only the second one tells the cases apart.
    EXPECT_EQ(main.ActiveSelf(), true) << canHide;
    Tap(Engine::Key::Escape);
    EXPECT_EQ(main.ActiveSelf(), !canHide) << canHide;
  }
}

TEST_F(MenuSettingsTest, SceneButtonsLoadTheirSceneAndTheHelpHidesOnMobile) {
  // The scene list and both levels are written before the restarts below. The scenes are listed by
  // path but loaded and reported by their last part, "menu" and "drive".
  WriteContent("scenes", R"({"scenes": ["levels/menu", "levels/drive"]})");
  WriteContent("levels/drive", R"({"type": "Scene", "objects": []})");
  WriteContent("levels/menu", R"({"type": "Scene", "objects": [
    {"name": "Help"},
    {"name": "Canvas", "components": [{"type": "Canvas", "ScaleMode": "ConstantPixelSize"}], "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "AnchorMin": [0, 1], "AnchorMax": [0, 1], "Pivot": [0, 1], "SizeDelta": [100, 100]},
        {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Menu", "components": [{"type": "Menu", "HelpTextGO": "/Help",
      "ButtonScenes": [{"Btn": "/Canvas/Play", "Scene": {"SceneName": "drive"}}]}]}]})");
  for (const bool mobile : {false, true}) {
    RestartAs(mobile);
    ASSERT_TRUE(RuntimeRef().LoadScene("menu"));
    EXPECT_EQ(GetScene().FindObjectOfType<Torvan::Menu>()->HelpTextGO->ActiveSelf(), !mobile);
    // The mouse acts as a touch on mobile; a click works the same either way.
    RuntimeRef().GetInput().SetMouseAsTouch(mobile);
    Feed([](Engine::Input& in) {
      in.SetMousePosition({50, 50});
      in.SetMouseButton(Engine::MouseButton::Left, true);
    });
    RunFrames(1);
    Feed([](Engine::Input& in) { in.SetMouseButton(Engine::MouseButton::Left, false); });
    RunFrames(1);
    EXPECT_EQ(RuntimeRef().ActiveSceneName(), "drive") << mobile;
  }
  // The message after the check is evaluated only if the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(MenuSettingsTest, TheStoredPreferencesUseTheirOwnKeys) {
  EXPECT_EQ(Torvan::Menu::LastSelectedGamepadP1(), 0) << "never stored";
  EXPECT_EQ(Torvan::Menu::LastSelectedGamepadP2(), 0);
  // The three stored values 2, 3 and 1 all differ, so two settings sharing or swapping a key would
  // show up in the checks below.
  Torvan::Menu::SetLastSelectedGamepadP1(2);
  Torvan::Menu::SetLastSelectedGamepadP2(3);
  auto& quality = AddLabel<Torvan::QualitySwitch>(GetScene());
  RunFrames(1);
  quality.SetQualityIndex(1);
  // Opened after the three writes, so it sees what they left in the file.
  const Engine::Preferences onDisk(_Content / "preferences.json");
  EXPECT_EQ(onDisk.GetInt("GamePadP1", -1), 2);
  EXPECT_EQ(onDisk.GetInt("GamePadP2", -1), 3);
  EXPECT_EQ(onDisk.GetInt("Quality", -1), 1);
  EXPECT_EQ(Torvan::Menu::LastSelectedGamepadP1(), 2);
}

}  // namespace
