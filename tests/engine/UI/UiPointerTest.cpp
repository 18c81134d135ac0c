/*
 * Checks how pointers drive widgets, from raw mouse and touch state to presses, clicks, hit order
 * and slider values. A test builds widgets on the fixture's canvas, then passes small functions to
 * Frame, which runs one frame with the device state they set. After each frame the test reads the
 * widget's state and the counters filled by its event callbacks. Device state carries over between
 * frames, so the order of the steps is part of each scenario.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Slider.h"
#include "UiFixture.h"

using namespace Engine;

namespace {

// On a 1280 x 720 screen the centred 200 x 100 widget spans x 540..740, y 310..410.
constexpr glm::vec2 Inside{640, 360};
constexpr glm::vec2 Outside{100, 100};

// A widget of `size` in the middle of its parent.
TorvanTest::UiPlacement Centred(glm::vec2 size = {200, 100}) {
  TorvanTest::UiPlacement at;
  at.Size = size;
  return at;
}
// A widget covering its whole parent.
const TorvanTest::UiPlacement Filling{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

// The canvas is made once in the constructor, before the test body runs, and the widgets hang
// below it.
class UiPointerTest : public TorvanTest::UiTest {
 protected:
  UiPointerTest() : _Canvas(MakeCanvas().GetSceneObject()) {}

  // Adds an Image along with the selectable, as the pointer needs a graphic to hit; T must be a
  // component type.
  template <class T>
  T& MakeSelectable(const std::string& name, TorvanTest::UiPlacement at = Centred()) {
    RectTransform& rect = MakeWidget(name, _Canvas, at);
    rect.GetSceneObject().AddComponent<Image>();
    return *rect.GetSceneObject().AddComponent<T>();
  }

  SceneObject& _Canvas;
};

// Captures by value, because the function runs later, inside Frame, when the arguments are gone.
std::function<void(Input&)> Mouse(glm::vec2 at, bool left) {
  return [=](Input& in) {
    in.SetMousePosition(at);
    in.SetMouseButton(MouseButton::Left, left);
  };
}
// Serves both to put a finger down and to move one that is already down, told apart by the id.
std::function<void(Input&)> Finger(int id, glm::vec2 at) {
  return [=](Input& in) { in.SetTouch(id, at); };
}
// With canceled set, the touch ends without a click, even over the button.
std::function<void(Input&)> Lift(int id, bool canceled = false) {
  return [=](Input& in) { in.ReleaseTouch(id, canceled); };
}

// One frame of input and the button state expected after it.
struct Step {
  const char* Name;
  std::function<void(Input&)> Do;
  bool Pressed;
  bool PointerInside;
  int Clicks;  // total so far
};

TEST_F(UiPointerTest, ButtonPressFollowsThePointerThatWentDownAndClicksOnReleaseInside) {
  // In the first script finger 3 stays down while finger 7 lands, so the button remains pressed
  // when 3 lifts outside, and the click comes only from 7. A lifted finger leaves nothing inside,
  // whereas a released mouse still hovers. In the second script a press that began outside neither
  // presses nor clicks when it slides on.
  const std::vector<std::vector<Step>> scripts = {
      {
          {"finger 3 lands inside", Finger(3, Inside), true, true, 0},
          {"finger 3 slides off", Finger(3, Outside), true, false, 0},
          {"finger 7 lands inside", Finger(7, Inside), true, true, 0},
          {"finger 3 lifts outside", Lift(3), true, true, 0},
          {"finger 7 lifts inside", Lift(7), false, false, 1},
          {"finger 1 lands inside", Finger(1, Inside), true, true, 1},
          {"finger 1 is taken by the system", Lift(1, true), false, false, 1},
          {"finger 2 taps inside", Finger(2, Inside), true, true, 1},
          {"and lifts", Lift(2), false, false, 2},
      },
      {
          {"mouse hovers", Mouse(Inside, false), false, true, 0},
          {"goes down inside", Mouse(Inside, true), true, true, 0},
          {"slides off held", Mouse(Outside, true), true, false, 0},
          {"released outside", Mouse(Outside, false), false, false, 0},
          {"down inside again", Mouse(Inside, true), true, true, 0},
          {"released inside", Mouse(Inside, false), false, true, 1},
          {"down outside", Mouse(Outside, true), false, false, 1},
          {"slides on held", Mouse(Inside, true), false, true, 1},
          {"released inside", Mouse(Inside, false), false, true, 1},
      },
  };
  for (const auto& script : scripts) {
    // Each script gets a new button and a count from zero.
    Button& button = MakeSelectable<Button>("Button");
    int clicks = 0;
    button.OnClick.Add([&] { ++clicks; });
    for (const Step& step : script) {
      Frame(step.Do);
      EXPECT_EQ(button.IsPressed(), step.Pressed) << step.Name;
      EXPECT_EQ(button.IsPointerInside(), step.PointerInside) << step.Name;
      EXPECT_EQ(clicks, step.Clicks) << step.Name;
    }
    // Removed before the next script, so that the next button is alone under the pointer and no
    // callback outlives the counter it refers to.
    GetScene().DestroyImmediate(button.GetSceneObject());
  }
}

// The mouse standing in for finger 0 must not click a second time as the mouse.
TEST_F(UiPointerTest, AMouseActingAsATouchClicksOnce) {
  Button& button = MakeSelectable<Button>("Button");
  int clicks = 0;
  button.OnClick.Add([&] { ++clicks; });
  // Has to be on before the first press, so that the whole press and release run as a touch.
  RuntimeRef().GetInput().SetMouseAsTouch(true);
  Frame(Mouse(Inside, true));
  EXPECT_TRUE(button.IsPressed());
  Frame(Mouse(Inside, false));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.IsPointerInside());  // the finger lifted: nothing hovers
}

TEST_F(UiPointerTest, NonInteractableButtonsIgnorePointers) {
  Button& button = MakeSelectable<Button>("Button");
  button.Interactable = false;
  int clicks = 0;
  button.OnClick.Add([&] { ++clicks; });
  // Covers both device kinds, each with a press and a release over the button; not even hovering
  // registers.
  for (const auto& step : {Mouse(Inside, true), Mouse(Inside, false), Finger(4, Inside), Lift(4)}) {
    Frame(step);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(button.IsPointerInside());
  }
  // Switched off while held: no longer pressed, and the release does not click.
  button.Interactable = true;
  Frame(Mouse(Inside, true));
  EXPECT_TRUE(button.IsPressed());
  button.Interactable = false;
  // Read without running a frame: switching Interactable off ends the press at once.
  EXPECT_FALSE(button.IsPressed());
  Frame(Mouse(Inside, false));
  // Hidden while held: shown again, it is not pressed.
  button.Interactable = true;
  Frame(Mouse(Inside, true));
  button.GetSceneObject().SetActive(false);
  // The mouse stays down while the button is hidden, so showing it again must not resume the old
  // press.
  Frame(Mouse(Inside, true));
  button.GetSceneObject().SetActive(true);
  EXPECT_FALSE(button.IsPressed());
  Frame(Mouse(Inside, false));
  // The count covers the whole test, so neither interrupted press may have clicked.
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiPointerTest, HitTestFindsTheTopMostWidgetFirst) {
  RectTransform& back = MakeWidget("Back", _Canvas, Centred({400, 400}));
  back.GetSceneObject().AddComponent<Image>();
  RectTransform& child = MakeWidget("Child", back.GetSceneObject(), Centred({100, 100}));
  child.GetSceneObject().AddComponent<Text>();
  // The pivot is on the left edge, so this widget spans x 640..940 and y 335..385 and covers only
  // part of Child, which spans 590..690 and 310..410.
  RectTransform& front = MakeWidget("Front", _Canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {300, 50}});
  front.GetSceneObject().AddComponent<Image>();
  RectTransform& ghost = MakeWidget("Ghost", _Canvas, Filling);
  // Ghost and Hidden fill the canvas and come after Front, so either would lead the lists below if
  // it could be hit.
  ghost.GetSceneObject().AddComponent<Image>()->RaycastTarget = false;
  RectTransform& hidden = MakeWidget("Hidden", _Canvas, Filling);
  hidden.GetSceneObject().AddComponent<Image>();
  hidden.GetSceneObject().SetActive(false);
  // A canvas with a lower sort order stays underneath, though it comes later in the scene.
  Canvas& under = MakeCanvas("Under");
  under.SortOrder = -1;
  MakeWidget("Floor", under.GetSceneObject(), Filling).GetSceneObject().AddComponent<Image>();

  const auto names = [&](glm::vec2 at) {
    std::vector<std::string> out;
    for (const UiRaycastHit& hit : Ui().RaycastAll(at)) out.push_back(hit.Widget->GetSceneObject().Name);
    return out;
  };
  // Later siblings come before earlier ones and children before their parents. The next point, x
  // 620, is left of Front, and (460, 200) is inside Back's 440..840 by 160..560 but outside Child.
  EXPECT_EQ(names({660, 360}), (std::vector<std::string>{"Front", "Child", "Back", "Floor"}));
  EXPECT_EQ(names({620, 340}), (std::vector<std::string>{"Child", "Back", "Floor"}));
  EXPECT_EQ(names({460, 200}), (std::vector<std::string>{"Back", "Floor"}));
  EXPECT_EQ(names({5, 5}), (std::vector<std::string>{"Floor"}));
  under.SetEnabled(false);
  // Ghost still covers this point, but it is no raycast target, so nothing counts as under the
  // pointer.
  EXPECT_FALSE(Ui().IsPointerOverUi({5, 5}));
}

TEST_F(UiPointerTest, PressesGoToTheNearestSelectableAndClicksBubbleNoFurther) {
  Button& outer = MakeSelectable<Button>("Outer");
  RectTransform& label = MakeWidget("Label", outer.GetSceneObject(), Filling);
  label.GetSceneObject().AddComponent<Text>()->Text = "Go";
  int clicks = 0;
  outer.OnClick.Add([&] { ++clicks; });
  Frame(Finger(0, Inside));  // lands on the label: the button above it takes the press
  EXPECT_TRUE(outer.IsPressed());
  Frame(Lift(0));
  EXPECT_EQ(clicks, 1);
  // Put on the label's own object, which makes it the nearest selectable above the hit text.
  Button& inner = *label.GetSceneObject().AddComponent<Button>();
  inner.Interactable = false;  // keeps the press from its parent
  Frame(Finger(0, Inside));
  EXPECT_FALSE(outer.IsPressed());
  // Being inside is separate from being pressed: a pointer over a child still counts as inside the
  // parent button.
  EXPECT_TRUE(outer.IsPointerInside());
  Frame(Lift(0));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, SliderTakesItsValueFromThePointer) {
  struct Case {
    const char* Name;
    SliderDirection Direction;
    bool WholeNumbers;
    float DownX, DragX;  // px; the slider spans x 540..740
    float AtDown, AtDrag;
  };
  // On the 200 px track, x 590 is (590 - 540) / 200 = 0.25, so 2.5 of 10, or 7.5 from the right.
  // With whole numbers, x 610 gives 3.5 and rounds to 4. Positions past an end, such as 800 or
  // 500, are held at the limit.
  const Case cases[] = {
      {"left to right", SliderDirection::LeftToRight, false, 590, 800, 2.5f, 10},
      {"whole numbers round", SliderDirection::LeftToRight, true, 600, 610, 3, 4},
      {"right to left", SliderDirection::RightToLeft, false, 590, 500, 7.5f, 10},
  };
  for (const Case& c : cases) {
    Slider& slider = MakeSelectable<Slider>(c.Name, Centred({200, 20}));
    slider.Max = 10;
    slider.Direction = c.Direction;
    slider.WholeNumbers = c.WholeNumbers;
    std::vector<float> changes;
    slider.OnValueChanged.Add([&](float v) { changes.push_back(v); });
    Frame(Mouse({c.DownX, 360}, true));
    EXPECT_FLOAT_EQ(slider.Value(), c.AtDown) << c.Name;
    Frame(Mouse({c.DragX, 300}, true));  // held: follows along the slider, off it too
    EXPECT_FLOAT_EQ(slider.Value(), c.AtDrag) << c.Name;
    Frame(Mouse({c.DragX, 300}, false));
    // Exactly two notices: the release at the last dragged position must not add a third.
    EXPECT_EQ(changes, (std::vector<float>{c.AtDown, c.AtDrag})) << c.Name;
    GetScene().DestroyImmediate(slider.GetSceneObject());
  }
}

TEST_F(UiPointerTest, SliderValueIsKeptInRange) {
  Slider& slider = MakeSelectable<Slider>("Volume");
  int changes = 0;
  slider.OnValueChanged.Add([&](float) { ++changes; });
  slider.SetValue(0.5f);
  slider.SetValue(0.5f);  // unchanged: no notice
  // The default range is 0 to 1, so 7 is held at 1 and still sends a notice, as the value changed
  // from 0.5.
  slider.SetValue(7);
  EXPECT_FLOAT_EQ(slider.Value(), 1);
  slider.SetValueWithoutNotify(0.25f);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.25f);
  // NaN is refused with an error, and the value set before it stays.
  slider.SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider.Value(), 0.25f);
  // Only the first 0.5 and the limited 7 count; the repeat, the silent set and the refused NaN
  // send nothing.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(_Log.ErrorCountContaining("refused"), 1u);
}

}  // namespace
