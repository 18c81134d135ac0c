// `torvan check`, `list` and `bake-ground` on small content folders of their own.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Commands.h"
#include "SceneFixture.h"

namespace {

namespace fs = std::filesystem;

// Data names the terrain file that SetUp writes. The scene starts without a DominateTextures key,
// so finding one later proves that the bake wrote it.
constexpr const char* TerrainScene = R"({"type": "Scene", "objects": [{"name": "Terrain", "components": [
    {"type": "TerrainCollider", "Data": "terrain/t"},
    {"type": "TerrainGroundEntity"}]}]})";

class ContentCommandsTest : public TorvanTest::SceneTest {
 protected:
  void SetUp() override {
    // 5 samples along a side of 8 leave 4 intervals, and 8 / 4 = 2 is the StepX of 2.0 that the
    // byte-order-mark test looks for.
    WriteContent("terrain/t", R"({"type": "TerrainData", "Resolution": 5, "Size": [8, 1, 8], "Layers": ["a", "b"],
        "Paint": [{"Layer": 1, "Min": [0, 0], "Max": [4, 8]}]})");
    WriteContent("scenes", R"({"scenes": ["level"]})");
    WriteContent("level", R"({"type": "Scene", "objects": [{"name": "A"}]})");
  }

  // What `torvan check` printed; `code` gets its exit code.
  std::string Check(int& code) {
    // GoogleTest allows one stdout capture at a time, so each capture must be fetched before the
    // next begins.
    testing::internal::CaptureStdout();
    code = TorvanApp::Check(_Content);
    return testing::internal::GetCapturedStdout();
  }
  std::string Read(const std::string& name) const {
    // Binary mode returns the bytes as stored, which the byte-order-mark and unchanged-file checks
    // depend on.
    std::ifstream in(_Content / (name + ".json"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int Bake(const std::string& name) {
    // Drops earlier errors, so the counts checked after a bake belong to that bake alone.
    _Log.Clear();
    testing::internal::CaptureStdout();
    const int code = TorvanApp::BakeGround({_Content, name});
    testing::internal::GetCapturedStdout();
    return code;
  }
};

// One malformed file goes through all three commands: check counts it, list still succeeds with
// the one listed scene, and bake refuses it with a single error.
TEST_F(ContentCommandsTest, ATypeThatIsNotAStringIsAProblemNotACrash) {
  WriteContent("odd", R"({"type": 0})");
  int code = 0;
  const std::string printed = Check(code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(printed.find("odd.json: \"type\" must be a type name"), std::string::npos) << printed;
  EXPECT_NE(printed.find("1 problem\n"), std::string::npos) << printed;

  testing::internal::CaptureStdout();
  EXPECT_EQ(TorvanApp::List(_Content), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "scene 0 level\n");

  EXPECT_EQ(Bake("odd"), 1);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("is not a scene or template"));
}

// Each row replaces scenes.json while the other files stay. "menus/level" is a different file from
// "level", yet it must count as a repeat because the last part of the path is the same.
TEST_F(ContentCommandsTest, ASceneListNamingAnythingButOneSceneOnceIsAProblem) {
  WriteContent("red", R"({"type": "Material", "Color": "#FF0000"})");
  WriteContent("car", R"({"type": "Template", "root": {"name": "Car"}})");
  WriteContent("menus/level", R"({"type": "Scene", "objects": []})");
  const struct {
    const char* List;
    const char* Expected;
  } cases[] = {
      {R"({"scenes": ["level", "red"]})", R"(scene "red" names red.json, whose "type" is "Material", not "Scene")"},
      {R"({"scenes": ["car", "level"]})", R"(scene "car" names car.json, whose "type" is "Template")"},
      {R"({"scenes": ["level", "level"]})", R"(scenes[1]: "level" is listed twice (first at scenes[0] as "level"))"},
      {R"({"scenes": ["level", "menus/level"]})", R"(scenes[1]: "level" is listed twice)"},
      {R"({"scenes": ["level", "gone"]})", R"(scene "gone" has no file gone.json)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.List);
    WriteContent("scenes", c.List);
    int code = 0;
    const std::string printed = Check(code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(printed.find(c.Expected), std::string::npos) << printed;
    // The leading newline ties the total to the start of its own line, after the problem's line.
    EXPECT_NE(printed.find("\n1 problem\n"), std::string::npos) << printed;
  }
}

TEST_F(ContentCommandsTest, ARepeatedKeyIsOneProblemThoughTheFileIsReadTwice) {
  WriteContent("car", R"({"type": "Template", "root": {"name": "Car", "name": "Van"}})");
  int code = 0;
  const std::string printed = Check(code);
  EXPECT_EQ(code, 1);
  // The total must directly follow the message, so a second report of the same key from the second
  // read would break the match.
  EXPECT_NE(printed.find("car.json: /root: key \"name\" is given twice; the last one is used\n1 problem\n"),
            std::string::npos)
      << printed;
}

// The file's first bytes may be a byte-order mark; the grid must still land in the text.
TEST_F(ContentCommandsTest, BakingAFileWithAByteOrderMarkWritesTheGrid) {
  WriteContent("painted", std::string("\xEF\xBB\xBF") + TerrainScene);
  ASSERT_EQ(Bake("painted"), 0);
  const std::string baked = Read("painted");
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // mark is kept, once, right before the opening brace.
  EXPECT_EQ(baked.rfind("\xEF\xBB\xBF{", 0), 0u);
  EXPECT_NE(baked.find(R"("StepX": 2.0)"), std::string::npos) << baked;
  EXPECT_NE(baked.find(R"("DominateTextures": ")"), std::string::npos) << baked;
}

TEST_F(ContentCommandsTest, BakingNeverReportsSuccessForAnEditItCouldNotMake) {
  // The reader decodes the escaped key; the in-place editor cannot find the entry by it.
  std::string text = TerrainScene;
  text.replace(text.find("\"components\""), 12, R"("comp\u006fnents")");
  WriteContent("painted", text);
  EXPECT_EQ(Bake("painted"), 1);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("cannot be edited in place")) << (_Log.Errors().empty() ? "" : _Log.Errors()[0]);
  // A refused bake must leave the file exactly as it was.
  EXPECT_EQ(Read("painted"), text);
}

TEST_F(ContentCommandsTest, BakingDoesNotWriteThroughALinkPlantedAsItsTemporary) {
  WriteContent("painted", TerrainScene);
  // Lies beside the scratch folder, not in it, so the fixture's cleanup does not reach it and the
  // test has to remove it.
  const fs::path outside = _Content.parent_path() / (_Content.filename().string() + "-outside.txt");
  std::ofstream(outside) << "keep me";
  fs::create_symlink(outside, _Content / "painted.json.tmp");
  const int code = Bake("painted");
  std::stringstream kept;
  // Read before the removal below, and the removal comes before the ASSERT, which would leave the
  // test early on failure and the file behind.
  kept << std::ifstream(outside).rdbuf();
  fs::remove(outside);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(kept.str(), "keep me");
  // is_symlink looks at the entry itself without following it. Had the planted link been renamed
  // into place, the scene would now be a link to the outside file.
  EXPECT_FALSE(fs::is_symlink(_Content / "painted.json"));
  EXPECT_NE(Read("painted").find("DominateTextures"), std::string::npos);
}

}  // namespace
