// The end-of-run buttons a while after a crash: shown by reference or, from a car template that
// cannot point at its level's canvas, by path.

#include <gtest/gtest.h>

#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

namespace {

class ShowLaterTest : public TorvanTest::SceneTest {};

TEST_F(ShowLaterTest, APathFindsTheInactiveTargetWhenDueAndAPathToNothingIsOneLine) {
  WriteContent("scenes", R"({"scenes": ["level"]})");
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Canvas", "children": [{"name": "Help", "active": false}]},
      {"name": "ByPath", "components": [{"type": "ShowLater", "TargetPath": "/Canvas/Help", "Delay": 1}]},
      {"name": "Astray", "components": [{"type": "ShowLater", "TargetPath": "/Canvas/Nothing", "Delay": 1}]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("level"));
  Engine::SceneObject* help = GetScene().Find("/Canvas/Help", true);
  ASSERT_NE(help, nullptr);
  RunSeconds(0.8f);
  EXPECT_FALSE(help->ActiveSelf()) << "not before its delay";
  EXPECT_TRUE(_Log.Errors().empty());
  RunSeconds(0.4f);
  EXPECT_TRUE(help->ActiveSelf());
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_EQ(_Log.Errors().front(), "ShowLater on \"Astray\": no object \"/Canvas/Nothing\" in the scene");
}

}  // namespace
