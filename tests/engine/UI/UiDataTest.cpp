/*
 * Checks that UI components can be written as scene data and edited through reflection without a
 * window. The loading tests write a scene list and a HUD scene as content, restart the runtime,
 * load the scene, then compare fields, screen rectangles, hits and clones with the JSON; the
 * fixture's error log tells how loading went. The inspector tests go another way: FieldInspector
 * walks a component and calls a FakeControls, which logs each call as text and writes scripted
 * edits back into the fields.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/UI/Button.h"
#include "Engine/UI/FieldInspector.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Slider.h"
#include "UiFixture.h"

using namespace Engine;

namespace {

class UiDataTest : public TorvanTest::UiTest {};

// Mixes the forms a field can take: Tacho's colour is a hex string with alpha, PressedColor is an
// array of four floats, and enums go by name. Repair and Volume leave out their anchors and so
// rely on the RectTransform defaults. The unknown-fill-method test searches this text for the
// quoted Radial360, so that token has to stay.
constexpr const char* HudScene = R"({"type": "Scene", "objects": [
  {"name": "HUD", "components": [{"type": "Canvas", "ReferenceResolution": [1920, 1080], "SortOrder": 2}],
   "children": [
    {"name": "Tacho", "components": [
       {"type": "RectTransform", "AnchorMin": [1, 0], "AnchorMax": [1, 0], "Pivot": [1, 0],
        "AnchoredPosition": [-20, 20], "SizeDelta": [300, 300]},
       {"type": "Image", "Color": "#FF000080", "FillMethod": "Radial360", "FillAmount": 0.5, "FillOrigin": 2,
        "Clockwise": false, "Sprite": "ui/tacho"}],
     "children": [{"name": "Speed", "components": [
       {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [0, 0]},
       {"type": "Text", "Text": "88", "FontSize": 40, "Alignment": "LowerRight"}]}]},
    {"name": "Repair", "components": [{"type": "RectTransform", "SizeDelta": [160, 60]}, {"type": "Image"},
       {"type": "Button", "Interactable": false, "PressedColor": [0.5, 0.5, 0.5, 1]}]},
    {"name": "Volume", "components": [{"type": "RectTransform", "AnchoredPosition": [0, -200], "SizeDelta": [300, 30]},
       {"type": "Image"},
       {"type": "Slider", "Max": 5, "Value": 2, "WholeNumbers": true, "Direction": "BottomToTop"}]}]}]})";

TEST_F(UiDataTest, ACanvasWithWidgetsLoadsFromAScene) {
  WriteContent("scenes", R"({"scenes": ["hud"]})");
  WriteContent("hud", HudScene);
  RestartWithPointers();
  ASSERT_TRUE(RuntimeRef().LoadScene("hud"));
  ASSERT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];

  auto* image = GetScene().Find("HUD/Tacho")->GetComponent<Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->FillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(image->FillAmount, 0.5f);
  EXPECT_EQ(image->FillOrigin, 2);
  EXPECT_FALSE(image->Clockwise);
  EXPECT_EQ(image->Sprite, "ui/tacho");
  // The last two hex digits are alpha: 80 is 128 of 255, about 0.502, so a plain 0.5 would fail at
  // this tolerance.
  EXPECT_NEAR(image->Color.a, 128.0f / 255, 1e-6f);
  // Authored at 1920 x 1080, shown on the default 1280 x 720: two thirds the size.
  const UiRect tacho = image->GetRect()->ScreenRect();
  // Anchor and pivot are both the bottom-right corner, so the right edge is authored at 1920 - 20
  // = 1900 and the left edge at 1900 - 300 = 1600, which is 1066.67 px on screen. The bottom
  // margin of 20 shrinks to 13.33 px in the same way.
  EXPECT_NEAR(tacho.Min.x, 1600 * 2.0f / 3, 1e-3f);
  EXPECT_NEAR(tacho.Max.y, 720 - 20 * 2.0f / 3, 1e-3f);
  EXPECT_NEAR(tacho.Size().x, 200, 1e-3f);

  auto* text = GetScene().Find("HUD/Tacho/Speed")->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, "88");
  EXPECT_EQ(text->FontSize, 40);
  EXPECT_EQ(text->Alignment, TextAlignment::LowerRight);
  auto* button = GetScene().Find("HUD/Repair")->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->Interactable);
  EXPECT_EQ(button->PressedColor, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  auto* slider = GetScene().Find("HUD/Volume")->GetComponent<Slider>();
  ASSERT_NE(slider, nullptr);
  // A fresh slider has a maximum of 1, so 2 is a legal value only together with the authored Max
  // of 5.
  EXPECT_FLOAT_EQ(slider->Value(), 2);
  EXPECT_EQ(slider->Direction, SliderDirection::BottomToTop);

  std::vector<std::string> hits;
  // Speed is stretched over the whole of Tacho, so both contain the centre, and the child is
  // listed before its parent.
  for (const UiRaycastHit& hit : Ui().RaycastAll(tacho.Center())) hits.push_back(hit.Widget->GetSceneObject().Name);
  EXPECT_EQ(hits, (std::vector<std::string>{"Speed", "Tacho"}));
  // Clones copy the authored widget fields, the slider's value included.
  SceneObject* copy = GetScene().Instantiate(*GetScene().Find("HUD"));
  ASSERT_NE(copy, nullptr);
  // The search starts at the copy's own transform. A path from the scene root would be ambiguous,
  // as there are now two HUD objects.
  EXPECT_FLOAT_EQ(copy->GetTransform().Find("Volume")->GetSceneObject().GetComponent<Slider>()->Value(), 2);
  EXPECT_EQ(copy->GetTransform().Find("Tacho")->GetSceneObject().GetComponent<Image>()->Sprite, "ui/tacho");
}

TEST_F(UiDataTest, AnUnknownFillMethodIsOneErrorAndTheRestLoads) {
  std::string scene = HudScene;
  // The quotes are part of the match, so the replacement is still a valid JSON string and only the
  // enum name is wrong. If the token were not found, replace would throw on the npos position.
  scene.replace(scene.find("\"Radial360\""), std::string("\"Radial360\"").size(), "\"Diagonal\"");
  WriteContent("scenes", R"({"scenes": ["hud"]})");
  WriteContent("hud", scene);
  RestartWithPointers();
  ASSERT_TRUE(RuntimeRef().LoadScene("hud"));
  // An ASSERT, because the next line indexes the first error.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("FillMethod"), std::string::npos) << _Log.Errors()[0];
  // Volume comes after the faulty Image in the scene, so finding it shows that loading went on
  // past the bad field.
  EXPECT_NE(GetScene().Find("HUD/Volume"), nullptr);
}

// ---- the inspector's field walk ----

// Records what the inspector shows and plays back scripted edits by label.
class FakeControls final : public InspectorControls {
 public:
  // One entry per call, in call order: the kind, a space, then the label. The tests compare the
  // whole list, so field order matters too.
  std::vector<std::string> Shown;
  // Edits are keyed by field label and are not used up, so a second walk with the same controls
  // would apply them again.
  std::map<std::string, float> FloatEdits;
  std::map<std::string, glm::vec4> ColourEdits;
  std::map<std::string, std::int32_t> ChoiceEdits;
  std::map<std::string, std::string> TextEdits;

  // Bools and ints are logged but never edited; false reports no change.
  bool Checkbox(const char* label, bool&) override { return Show("bool", label); }
  bool DragInt(const char* label, std::int32_t&) override { return Show("int", label); }
  // The component count becomes part of the kind, as in "float1 FillAmount", and a scripted edit
  // reaches only the first component.
  bool DragFloats(const char* label, float* values, int count) override {
    Show("float" + std::to_string(count), label);
    return Apply(FloatEdits, label, values[0]);
  }
  bool ColorEdit(const char* label, glm::vec4& rgba) override {
    Show("colour", label);
    return Apply(ColourEdits, label, rgba);
  }
  bool InputText(const char* label, std::string& value) override {
    Show("text", label);
    return Apply(TextEdits, label, value);
  }
  bool Combo(const char* label, std::int32_t& value, std::span<const EnumMember> members) override {
    Show("enum", std::string(label) + " of " + std::to_string(members.size()));
    return Apply(ChoiceEdits, label, value);
  }
  void ReadOnly(const char* label, const std::string& text) override { Show("ref", std::string(label) + "=" + text); }
  // Show returns false, so this returns true: every group counts as open and its elements get
  // walked.
  bool BeginGroup(const char* label) override { return !Show("group", label); }
  void EndGroup() override { Shown.push_back("end"); }

 private:
  // Returns false so that a control without edits can log itself and report no change in one
  // expression.
  bool Show(const std::string& kind, const std::string& label) {
    Shown.push_back(kind + " " + label);
    return false;
  }
  // Reports a change whenever the label has a scripted edit, even if the new value equals the old
  // one. Without an edit the field stays untouched.
  template <class T>
  static bool Apply(const std::map<std::string, T>& edits, const char* label, T& value) {
    const auto it = edits.find(label);
    if (it == edits.end()) return false;
    value = it->second;
    return true;
  }
};

TEST_F(UiDataTest, InspectorShowsAndEditsReflectedFieldsWithoutAWindow) {
  Image& image = *GetScene().CreateObject("Gauge").AddComponent<Image>();
  FakeControls controls;
  controls.FloatEdits["FillAmount"] = 0.25f;
  controls.ColourEdits["Color"] = {1, 0, 0, 1};
  // Combo passes enums as 32-bit integers, hence the cast.
  controls.ChoiceEdits["FillMethod"] = static_cast<std::int32_t>(FillMethod::Radial360);
  controls.TextEdits["Sprite"] = "ui/gauge";
  FieldInspector inspector(controls);
  EXPECT_TRUE(inspector.Inspect(image));
  EXPECT_EQ(controls.Shown,
            (std::vector<std::string>{"bool Enabled", "colour Color", "bool RaycastTarget", "enum FillMethod of 4",
                                      "float1 FillAmount", "int FillOrigin", "bool Clockwise", "bool Round", "text Sprite"}));
  EXPECT_FLOAT_EQ(image.FillAmount, 0.25f);
  EXPECT_EQ(image.Color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(image.FillMethod, FillMethod::Radial360);
  EXPECT_EQ(image.Sprite, "ui/gauge");

  // Fresh controls hold no edits, so this walk must report no change.
  FakeControls idle;
  FieldInspector look(idle);
  EXPECT_FALSE(look.Inspect(image));
}

TEST_F(UiDataTest, InspectorShowsReferencesByNameAndListsAsGroups) {
  auto& a = *GetScene().CreateObject("A").AddComponent<TorvanTest::Probe>();
  SceneObject& b = GetScene().CreateObject("B");
  a.Other = b.AddComponent<TorvanTest::Probe>();
  // The null entry covers an empty reference inside a list, which is shown as "None".
  a.Targets = {&b, nullptr};
  FakeControls controls;
  controls.FloatEdits["Speed"] = 3;
  FieldInspector inspector(controls);
  inspector.Inspect(a);
  // A component reference shows its object's name and its type, while an object reference shows
  // the name alone. List elements are labelled by index between the group line and "end".
  EXPECT_EQ(controls.Shown,
            (std::vector<std::string>{"bool Enabled", "text Label", "ref Other=B (Probe)", "group Targets [2]",
                                      "ref [0]=B", "ref [1]=None", "end", "float1 Speed"}));
  // Speed comes after the list, so its edit also shows that the walk carries on once a group is
  // closed.
  EXPECT_FLOAT_EQ(a.Speed, 3);
  EXPECT_TRUE(inspector.Changed());
}

}  // namespace
