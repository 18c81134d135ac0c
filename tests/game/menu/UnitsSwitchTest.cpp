// The menu's unit switch: the choice is stored and every later start shows speeds in it.

#include <gtest/gtest.h>

#include "Engine/Core/Preferences.h"
#include "Engine/Scene/Scene.h"
#include "Engine/UI/Selectable.h"
#include "SceneFixture.h"
#include "common/B.h"
#include "common/GameSettings.h"
#include "menu/UnitsSwitch.h"

namespace {

class UnitsSwitchTest : public TorvanTest::SceneTest {};

TEST_F(UnitsSwitchTest, AClickSwitchesToMilesStoresItAndTheNextStartKeepsIt) {
  RestartOnRepositoryContent();
  ASSERT_TRUE(_Runtime->LoadScene("menu"));
  RunFrames(2);
  auto* units = GetScene().FindObjectOfType<Torvan::UnitsSwitch>();
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->CurrentUnitsText->Text, "Units: km/h");

  units->OnPointerClick(Engine::PointerEvent{});
  EXPECT_EQ(units->CurrentUnitsText->Text, "Units: mph");
  EXPECT_EQ(RuntimeRef().GetPreferences().GetInt(Torvan::GameBalance::MeasurementSystemPreference, -1), 1);

  RestartOnRepositoryContent();  // a new run: the settings load afresh, the preference stays
  ASSERT_NE(Torvan::B::GameSettings(), nullptr);
  EXPECT_EQ(Torvan::B::GameSettings()->EnumMeasurementSystem, Torvan::MeasurementSystem::Mile);
  units = nullptr;
  ASSERT_TRUE(_Runtime->LoadScene("menu"));
  RunFrames(2);
  units = GetScene().FindObjectOfType<Torvan::UnitsSwitch>();
  units->OnPointerClick(Engine::PointerEvent{});
  EXPECT_EQ(Torvan::B::GameSettings()->EnumMeasurementSystem, Torvan::MeasurementSystem::KM) << "and back";
}

}  // namespace
