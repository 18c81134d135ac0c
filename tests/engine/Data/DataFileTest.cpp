#include <gtest/gtest.h>

#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;
using TorvanTest::Probe;

namespace {

class DataFileTest : public TorvanTest::SceneTest {};

struct BadCase {
  const char* Objects;   // the "objects" array of a scene
  const char* Expected;  // a piece of the one error line
};

TEST_F(DataFileTest, EachProblemIsOneLineNamingFileObjectAndFieldAndTheRestLoads) {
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
  };
  for (const BadCase& c : cases) {
    WriteContent("scenes", R"({"scenes": ["level"]})");
    // Every case ends with a healthy object that must still load.
    std::string objects = c.Objects;
    objects.insert(objects.size() - 1, R"(, {"name": "Healthy", "components": [{"type": "Probe", "Label": "ok"}]})");
    WriteContent("level", std::string(R"({"type": "Scene", "objects": )") + objects + "}");
    Restart();
    _Log.Clear();
    RuntimeRef().LoadScene("level");
    ASSERT_EQ(_Log.Errors().size(), 1u) << c.Objects << (_Log.Errors().empty() ? "" : "\n" + _Log.Errors().back());
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(_Log.Errors()[0].find("level.json"), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(GetScene().Find("Healthy"), nullptr) << c.Objects;
  }
}

TEST_F(DataFileTest, MalformedFilesAreOneLineAndAssetsStayUsable) {
  WriteContent("broken", "{ \"type\": \"Template\", \"root\": { ");
  WriteContent("good", R"({"type": "Template", "root": {"name": "Good"}})");
  EXPECT_EQ(RuntimeRef().Assets().Load("broken"), nullptr);
  EXPECT_EQ(RuntimeRef().Assets().Load("broken"), nullptr);  // reported once
  EXPECT_NE(RuntimeRef().Assets().Load("good"), nullptr);
  EXPECT_EQ(_Log.Errors().size(), 2u);  // the parse error, and that the asset could not load
  EXPECT_NE(_Log.Errors()[0].find("broken.json"), std::string::npos);
}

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

}  // namespace
