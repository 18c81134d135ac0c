/*
 * Writes small JSON documents into a test content folder, loads them through the runtime, and
 * checks both the error lines that come out and the content that still loads. Scene tests write a
 * "scenes" list and the level it names, call Restart, then LoadScene, and look objects up in the
 * scene. Where error lines are counted after a Restart, the log is cleared in between, so the
 * count covers the level's own load. The template tests go straight to Assets().Load instead.
 */
#include <sys/stat.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Engine/Data/ObjectIO.h"

#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;
using TorvanTest::Probe;

namespace {

class DataFileTest : public TorvanTest::SceneTest {};

// One bad object list and the text its error line must hold. Objects has to be a non-empty array
// ending in "]", because the test splices another object in before the last character.
struct BadCase {
  const char* Objects;   // the "objects" array of a scene
  const char* Expected;  // a piece of the one error line
};

// The error text carries the object's path in the scene, so a fault in a child shows as "/A/B" and
// one in an array element as "Targets[0]".
TEST_F(DataFileTest, EachProblemIsOneLineNamingFileObjectAndFieldAndTheRestLoads) {
  // The two layer rows expect different refusals: 40 is a valid integer outside 0..31, while
  // 18446744073709551615 is 2^64 - 1, too big for a 32-bit integer, and is reported as a type
  // error.
  const BadCase cases[] = {
      {R"([{"name": "A", "components": [{"type": "Nope"}]}])", "/A: unknown component type \"Nope\""},
      {R"([{"name": "A", "components": [{"type": "Probe", "Speed": "fast"}]}])", "/A: Probe.Speed: expected a number"},
      {R"([{"name": "A", "components": [{"type": "Probe", "Sped": 2}]}])", "/A: Probe.Sped: unknown field"},
      {R"([{"name": "A", "components": [{"type": "Probe", "Other": "/Missing"}]}])", "no object \"/Missing\""},
      {R"([{"name": "A", "components": [{"type": "Probe", "Other": "no/such/asset"}]}])", "asset \"no/such/asset\" not found"},
      {R"([{"name": "A", "components": [{"type": "Probe", "Other": "../../etc/passwd"}]}])", "leaves the content root"},
      {R"([{"name": "A", "components": [{"type": "Probe", "Targets": [1]}]}])", "/A: Probe.Targets[0]: expected"},
      {R"([{"name": "A", "positon": [0, 0, 0]}])", "/A: unknown key \"positon\""},
      {R"([{"name": "A", "position": [0, 0]}])", "/A: position: expected [3 numbers]"},
      {R"([{"name": "A", "layer": 40}])", "layer 40 is outside 0..31"},
      {R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "Label": 3}]}]}])",
       "/A/B: Probe.Label: expected a string"},
      {R"([{"name": "A", "template": "templates/none"}])", "/A: template: asset \"templates/none\" not found"},
      // The writer's forms for copies in memory are not references a file can make.
      {R"([{"name": "A", "components": [{"type": "Probe", "Other": {"$live": "x"}}]}])", "/A: Probe.Other: expected"},
      {R"([{"name": "A", "components": [{"type": "Probe", "Other": {"$ref": ["a", 0]}}]}])", "/A: Probe.Other: expected"},
      {R"([{"name": "A", "components": [{"type": "Probe", "Other": {"$ref": [0, 1]}}]}])", "/A: Probe.Other: expected"},
      {R"([{"name": "A", "components": [{"type": "Probe", "Targets": [{"$live": 0}]}]}])", "/A: Probe.Targets[0]: expected"},
      {R"([{"name": "A", "layer": 18446744073709551615}])", "/A: layer: expected a 32-bit integer"},
  };
  for (const BadCase& c : cases) {
    WriteContent("scenes", R"({"scenes": ["level"]})");
    // Every case ends with a healthy object that must still load.
    std::string objects = c.Objects;
    // size() - 1 is the position of the closing "]", so [A] becomes [A, Healthy]. The inserted
    // text starts with a comma, which is why the list can't be empty.
    objects.insert(objects.size() - 1, R"(, {"name": "Healthy", "components": [{"type": "Probe", "Label": "ok"}]})");
    WriteContent("level", std::string(R"({"type": "Scene", "objects": )") + objects + "}");
    // Restart follows the writes so that the runtime starts on this case's documents, and Clear
    // follows Restart so that only LoadScene's lines are counted.
    Restart();
    _Log.Clear();
    RuntimeRef().LoadScene("level");
    // ASSERT stops the test here because the checks below index Errors()[0]. The message guards
    // its own use of back() for the same reason.
    ASSERT_EQ(_Log.Errors().size(), 1u) << c.Objects << (_Log.Errors().empty() ? "" : "\n" + _Log.Errors().back());
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(_Log.Errors()[0].find("level.json"), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(GetScene().Find("Healthy"), nullptr) << c.Objects;
  }
}

// The first document breaks off inside "root". The second Load of it must return null again
// without adding lines, so two calls still leave two errors in total.
TEST_F(DataFileTest, MalformedFilesAreOneLineAndAssetsStayUsable) {
  WriteContent("broken", "{ \"type\": \"Template\", \"root\": { ");
  WriteContent("good", R"({"type": "Template", "root": {"name": "Good"}})");
  EXPECT_EQ(RuntimeRef().Assets().Load("broken"), nullptr);
  EXPECT_EQ(RuntimeRef().Assets().Load("broken"), nullptr);  // reported once
  EXPECT_NE(RuntimeRef().Assets().Load("good"), nullptr);
  EXPECT_EQ(_Log.Errors().size(), 2u);  // the parse error, and that the asset could not load
  EXPECT_NE(_Log.Errors()[0].find("broken.json"), std::string::npos);
}

// Nesting that would run a recursive reader off its stack is refused with one line naming the
// file and the limit; the scene list and every other file still load.
TEST_F(DataFileTest, DocumentsNestedPastTheLimitAreOneLineNamingFileAndLimit) {
  // Repeats open and close depth times around inner: nested(3, "[", "", "]") gives "[[[]]]". The
  // caller must pass a close that matches open.
  const auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  // Depth is reached in two ways: 10000 arrays inside a field's value, and 5000 objects nested
  // through "children". Each of those objects opens a brace and a bracket, so the second also
  // comes to 10000 JSON levels.
  const std::string cases[] = {
      R"({"type": "Scene", "objects": [{"name": "A", "components": [{"type": "Probe", "Other": )" +
          nested(10000, "[", "", "]") + "}]}]}",
      R"({"type": "Scene", "objects": [)" + nested(5000, R"({"name": "A", "children": [)", "", "]}") + "]}",
  };
  for (const std::string& text : cases) {
    WriteContent("scenes", R"({"scenes": ["level", "good"]})");
    WriteContent("level", text);
    WriteContent("good", R"({"type": "Scene", "objects": [{"name": "Healthy"}]})");
    Restart();
    _Log.Clear();
    RuntimeRef().LoadScene("level");
    ASSERT_EQ(_Log.Errors().size(), 1u);
    EXPECT_TRUE(_Log.HasError("level.json")) << _Log.Errors()[0];
    EXPECT_TRUE(_Log.HasError(fmt::format("deeper than {} levels", MaxJsonDepth))) << _Log.Errors()[0];
    // The same runtime goes on to the next scene without a restart, which shows that refusing one
    // document leaves it able to load others.
    RuntimeRef().LoadScene("good");
    RunFrames(1);
    EXPECT_NE(GetScene().Find("Healthy"), nullptr);
  }
}

// The loops add MaxTreeDepth + 1 objects below Top, so the tree is MaxTreeDepth + 2 levels deep.
// Each object takes two JSON levels, and the text nests 2 * MaxTreeDepth + 6 deep in all.
// MaxJsonDepth has to allow that, or the whole file would be refused before the tree limit is met
// and Top would not load.
TEST_F(DataFileTest, ObjectTreesDeeperThanTheLimitAreCutWithOneLine) {
  // Sibling stands beside the deep branch, so finding it later shows that the cut removes only
  // what lies too deep and not Top's other children.
  std::string objects = R"([{"name": "Top", "children": [{"name": "Sibling"}, )";
  for (int i = 1; i < ObjectReader::MaxTreeDepth + 2; ++i) objects += R"({"name": "N", "children": [)";
  for (int i = 1; i < ObjectReader::MaxTreeDepth + 2; ++i) objects += "]}";
  objects += "]}]";
  WriteContent("scenes", R"({"scenes": ["level"]})");
  WriteContent("level", R"({"type": "Scene", "objects": )" + objects + "}");
  Restart();
  _Log.Clear();
  RuntimeRef().LoadScene("level");
  RunFrames(1);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError(fmt::format("nested deeper than {} levels", ObjectReader::MaxTreeDepth))) << _Log.Errors()[0];
  EXPECT_NE(GetScene().Find("Top"), nullptr);
  EXPECT_NE(GetScene().Find("Top")->GetTransform().Find("Sibling"), nullptr);
}

#ifndef _WIN32
// A FIFO never delivers an end of file; waiting on it would stop the program for good.
TEST_F(DataFileTest, AFifoInPlaceOfADocumentIsRefusedWithoutWaiting) {
  // The log is not cleared after Restart here, so the refusal is caught whether the document is
  // read at startup or by LoadScene. Both files are written anew each round because the round
  // before removed one.
  for (const char* name : {"scenes", "level"}) {
    SCOPED_TRACE(name);
    WriteContent("scenes", R"({"scenes": ["level"]})");
    WriteContent("level", R"({"type": "Scene", "objects": []})");
    const std::filesystem::path fifo = _Content / (std::string(name) + ".json");
    std::filesystem::remove(fifo);
    // mkfifo fails when the path already exists, hence the removal of the regular file just above.
    // Mode 0600 lets the owner read it, so permissions are not the reason for the refusal.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Restart();
    RuntimeRef().LoadScene("level");
    EXPECT_TRUE(_Log.HasError("not a regular file")) << (_Log.Errors().empty() ? "" : _Log.Errors()[0]);
    EXPECT_TRUE(_Log.HasError(fifo.filename().string()));
    // The FIFO must go before the next round, since opening one for writing waits until a reader
    // appears.
    std::filesystem::remove(fifo);
    _Log.Clear();
  }
}
#endif

TEST_F(DataFileTest, ARepeatedKeyIsOneLineNamingFilePathAndKeyAndTheLastWins) {
  WriteContent("scenes", R"({"scenes": ["level"]})");
  // The three leading bytes are the UTF-8 byte order mark. The single error expected below is
  // about the repeated key, so the mark must be accepted without a line.
  WriteContent("level", "\xEF\xBB\xBF" R"({"type": "Scene", "objects": [
      {"name": "A", "components": [{"type": "Probe", "Label": "first", "Label": "second"}]}]})");
  Restart();
  _Log.Clear();
  RuntimeRef().LoadScene("level");
  RunFrames(1);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  // This path gives the position in the JSON document with indices from 0, unlike the object paths
  // such as "/A" in the tests above, because repeated keys are reported by place in the text.
  EXPECT_TRUE(_Log.HasError("level.json: /objects/0/components/0: key \"Label\" is given twice; the last one is used"))
      << _Log.Errors()[0];
  EXPECT_EQ(GetScene().Find("A")->GetComponent<Probe>()->Label, "second");
}

// Speed is written as the string "inf" because JSON has no number for infinity. The checks look at
// a clone of the template's root, so the values must survive both reading and copying.
TEST_F(DataFileTest, FieldsRoundTripThroughTheWriter) {
  WriteContent("templates/probe", R"({"type": "Template", "root": {"name": "P", "rotation": [0, 30, 0],
      "components": [{"type": "Probe", "Label": "x", "Speed": "inf"}]}})");
  auto* tpl = RuntimeRef().Assets().Load<Template>("templates/probe");
  ASSERT_NE(tpl, nullptr);
  SceneObject* clone = GetScene().Instantiate(*tpl->Root());
  EXPECT_TRUE(std::isinf(clone->GetComponent<Probe>()->Speed));
  EXPECT_NEAR(clone->GetTransform().EulerAngles().y, 30, 1e-3);
  EXPECT_TRUE(_Log.Errors().empty());
}

// Components listed on a template instance used to be dropped without a word.
TEST_F(DataFileTest, ComponentsOnATemplateInstanceJoinItsRootAndReferToTheDocument) {
  WriteContent("templates/probe", R"({"type": "Template", "root": {"name": "P",
      "components": [{"type": "Probe", "Label": "own"}]}})");
  WriteContent("scenes", R"({"scenes": ["level"]})");
  // "/Target" names an object of the level and not of the template, so the added Probe's reference
  // must resolve against the scene. The unknown component after it costs one line but must not
  // take the good one with it.
  WriteContent("level", R"({"type": "Scene", "objects": [
      {"name": "Target", "components": [{"type": "Probe", "Label": "target"}]},
      {"template": "templates/probe", "name": "A",
       "components": [{"type": "Probe", "Label": "added", "Other": "/Target"}, {"type": "Nope"}]}]})");
  Restart();
  _Log.Clear();
  RuntimeRef().LoadScene("level");
  // Order matters here: the template's own component comes first and the one added by the instance
  // after it.
  const std::vector<Probe*> probes = GetScene().Find("A")->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->Label, "own");
  EXPECT_EQ(probes[1]->Label, "added");
  ASSERT_NE(probes[1]->Other.Get(), nullptr);
  EXPECT_EQ(probes[1]->Other->Label, "target");
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("/A: unknown component type \"Nope\""), std::string::npos) << _Log.Errors()[0];
}

}  // namespace
