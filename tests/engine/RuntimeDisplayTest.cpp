/*
 * A Runtime keeps its quality level within the configured list, both at the start and when
 * SetQualityLevel() is called.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"

namespace {

TEST(RuntimeDisplayTest, QualityLevelsStartInRangeAndRefuseLevelsOutsideTheList) {
  const struct {
    std::vector<std::string> Names;
    int Start;
    int Level;
    std::size_t Count;
  } cases[] = {
      {{"Low", "Medium", "High"}, 1, 1, 3},
      {{"Low", "Medium", "High"}, 9, 2, 3},  // out of range starts at the highest
      {{}, 0, 0, 1},                         // no list: one level
  };
  for (const auto& c : cases) {
    Engine::RuntimeSettings settings;
    settings.ContentRoot = "no-content";
    settings.QualityLevelNames = c.Names;
    settings.QualityLevel = c.Start;
    Engine::Runtime runtime(settings);
    EXPECT_EQ(runtime.QualityLevel(), c.Level);
    EXPECT_EQ(runtime.QualityLevelNames().size(), c.Count);
    // The capture starts after the runtime is built, so lines logged during construction do not
    // count.
    Engine::LogCapture log;
    // With levels counted from 0, the count itself is the first level outside the list.
    runtime.SetQualityLevel(static_cast<int>(c.Count));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(runtime.QualityLevel(), c.Level) << "the level stays";
  }
}

}  // namespace
