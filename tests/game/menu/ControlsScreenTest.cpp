// The menu's controls screen: rebinding keys and pad controls and where the changes end up.

#include <set>

#include <gtest/gtest.h>

#include "Engine/Input/ActiveBindings.h"
#include "Engine/Input/Input.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/RectTransform.h"
#include "SceneFixture.h"
#include "menu/CarSelector.h"
#include "menu/ControlsScreen.h"
#include "menu/MenuNavigation.h"

namespace {

using Column = Torvan::ControlsScreen::Column;

/// The devices of a player at the keyboard, a pad and the mouse, turned into the named inputs
/// through the runtime's bindings every frame, as the window's device source does.
class Devices final : public Engine::InputSource {
 public:
  // Keeps a reference, so the runtime must outlive this object.
  explicit Devices(Engine::Runtime& runtime) : _Runtime(runtime) {}
  std::set<Engine::Key> Keys;
  std::vector<Engine::ControllerState> Pads;
  glm::vec2 Mouse{0};
  bool MouseDown = false;

  // The raw devices are set first and Apply comes last, since it derives the named inputs from
  // them. Current() is asked on every poll, so a binding changed on the screen counts from the
  // next one.
  void Poll(Engine::Input& input, const Engine::Time&) override {
    // Every key from 1 up is written each frame, pressed or not, so taking a key out of `Keys` is
    // enough to release it.
    for (std::size_t k = 1; k < Engine::KeyCount; ++k) input.SetKey(static_cast<Engine::Key>(k), Keys.contains(static_cast<Engine::Key>(k)));
    input.SetControllers(Pads);
    input.SetMousePosition(Mouse);
    input.SetMouseButton(Engine::MouseButton::Left, MouseDown);
    _Runtime.Bindings().Current().Apply(input);
  }

 private:
  Engine::Runtime& _Runtime;
};

class ControlsScreenTest : public TorvanTest::SceneTest {
 protected:
  ControlsScreenTest() {
    Torvan::CarSelector::carIndex = 0;
    RestartOnRepositoryContent();
    // Created after the restart, so it refers to the runtime that the tests go on to use.
    _Devices = std::make_unique<Devices>(RuntimeRef());
    RuntimeRef().GetInput().AddSource(*_Devices);
    if (!RuntimeRef().LoadScene("menu")) return;
    RunFrames(3);
    _Screen = GetScene().FindObjectOfType<Torvan::ControlsScreen>();
    _Navigation = GetScene().FindObjectOfType<Torvan::MenuNavigation>();
  }
  // `_Devices` is destroyed before the base part of the fixture, so the input must let go of it
  // first.
  ~ControlsScreenTest() override { RuntimeRef().GetInput().RemoveSource(*_Devices); }

  // One frame down and one frame up per tap, so several taps are separate presses. Zero taps do
  // nothing, which suits a target that is already selected.
  void Tap(Engine::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      _Devices->Keys.insert(key);
      RunFrames(1);
      _Devices->Keys.erase(key);
      RunFrames(1);
    }
  }
  // Points at the widget for a frame before pressing, then presses and releases in frames of their
  // own. The pointer stays there afterwards.
  void Click(const Engine::SceneObject& widget) {
    _Devices->Mouse = widget.GetComponent<Engine::RectTransform>()->ScreenRect().Center();
    RunFrames(1);
    _Devices->MouseDown = true;
    RunFrames(1);
    _Devices->MouseDown = false;
    RunFrames(1);
  }
  // An axis has two rows under one input name, told apart by `negative`. Gives -1 when no row
  // matches.
  int RowOf(const std::string& input, bool negative = false) const {
    for (int i = 0; i < _Screen->RowCount(); ++i) {
      if (_Screen->RowInput(i) == input && _Screen->RowNegative(i) == negative) return i;
    }
    return -1;
  }
  // Row 4 and "Pad" lead to "Row4/Pad". The row and column must exist, as the result of the lookup
  // is used unchecked.
  Engine::SceneObject& Cell(int row, const char* column) {
    Engine::SceneObject* rows = GetScene().Find("Canvas/ControlsScreen/Panel/Rows");
    return rows->GetTransform().Find(fmt::format("Row{}/{}", row, column))->GetSceneObject();
  }
  // Replaces all held keys with this one, reads the button while it is down, then releases
  // everything so the next call starts fresh.
  bool BoostHeldBy(Engine::Key key) {
    _Devices->Keys = {key};
    RunFrames(1);
    const bool held = RuntimeRef().GetInput().GetButton("Boost");
    _Devices->Keys.clear();
    RunFrames(1);
    return held;
  }

  std::unique_ptr<Devices> _Devices;
  Torvan::ControlsScreen* _Screen = nullptr;
  Torvan::MenuNavigation* _Navigation = nullptr;
};

TEST_F(ControlsScreenTest, TheKeyboardOpensTheScreenRebindsBoostToKAndTheUserFileHoldsIt) {
  ASSERT_NE(_Screen, nullptr);
  ASSERT_NE(_Navigation, nullptr);
  const std::size_t inputs = Engine::InputBindings::InputNames().size();
  EXPECT_EQ(_Screen->RowCount(), static_cast<int>(inputs) + 3) << "one row per input and a second for each axis";
  const int boost = RowOf("Boost");
  ASSERT_GE(boost, 0);
  EXPECT_EQ(_Screen->RowText(boost, Column::Keys), "LeftShift");
  EXPECT_EQ(_Screen->RowText(boost, Column::Pad), "B");

  int controls = 0;  // the menu's "Controls" button, after the levels
  while (controls < static_cast<int>(_Navigation->Buttons.size()) &&
         _Navigation->Buttons[static_cast<std::size_t>(controls)]->GetSceneObject().Name != "Controls") {
    ++controls;
  }
  // The loop above ends at the list's size when no button has the name; that must not be used as a
  // number of taps.
  ASSERT_LT(controls, static_cast<int>(_Navigation->Buttons.size()));
  // One tap per place in the list, counting from the first button.
  Tap(Engine::Key::DownArrow, controls);
  Tap(Engine::Key::Enter);
  ASSERT_TRUE(_Screen->IsOpen());
  EXPECT_FALSE(_Screen->IsListening()) << "the Enter that opened the screen is not a pick";
  EXPECT_FALSE(_Navigation->Enabled());

  Tap(Engine::Key::DownArrow, boost);
  EXPECT_EQ(_Screen->Selected(), boost);
  EXPECT_EQ(_Navigation->Selected(), controls) << "the menu behind does not move";
  Tap(Engine::Key::Enter);
  ASSERT_TRUE(_Screen->IsListening());
  // While the screen listens, the next key becomes the binding instead of moving or picking
  // anything.
  Tap(Engine::Key::K);
  EXPECT_FALSE(_Screen->IsListening());
  EXPECT_EQ(_Screen->RowText(boost, Column::Keys), "K");
  EXPECT_EQ(_Screen->Selected(), boost);

  EXPECT_TRUE(BoostHeldBy(Engine::Key::K));
  // The new key replaces the old one; it is not added beside it.
  EXPECT_FALSE(BoostHeldBy(Engine::Key::LeftShift));
  // A second, empty set of bindings read from the file shows what was really written, not what the
  // runtime holds in memory.
  Engine::ActiveBindings onDisk;
  onDisk.Load(Engine::InputBindings{}, _Content / "bindings.json");
  EXPECT_TRUE(onDisk.IsChanged("Boost"));
  EXPECT_EQ(onDisk.Find("Boost")->Keys, std::vector<std::string>{"K"});
  // An input nobody touched is not marked as changed in the file.
  EXPECT_FALSE(onDisk.IsChanged("HandBrake"));
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];

  Tap(Engine::Key::Escape);
  EXPECT_FALSE(_Screen->IsOpen());
  // The menu's navigation is checked one frame after the screen has closed.
  RunFrames(1);
  EXPECT_TRUE(_Navigation->Enabled());
}

TEST_F(ControlsScreenTest, ClicksPickCellsPadPressesBindEscapeCancelsAndResetRestoresTheShippedBindings) {
  ASSERT_NE(_Screen, nullptr);
  Click(*GetScene().Find("Canvas/Levels/Controls"));
  ASSERT_TRUE(_Screen->IsOpen());
  // The negative half of "Vertical" is the brake; the positive half is the throttle.
  const int brake = RowOf("Vertical", true);
  Engine::ControllerState pad;
  pad.Id = 3;
  // The pad is connected with nothing pressed before the cell is clicked, so X below arrives as a
  // new press.
  _Devices->Pads = {pad};
  Click(Cell(brake, "Pad"));
  ASSERT_TRUE(_Screen->IsListening());
  pad.Buttons[static_cast<std::size_t>(Engine::ControllerButton::X)] = true;
  // `Pads` holds a copy, so a change to `pad` has to be assigned again.
  _Devices->Pads = {pad};
  RunFrames(1);
  EXPECT_EQ(_Screen->RowText(brake, Column::Pad), "X");
  // Both halves of the axis share one list, with a minus marking the negative one. The row itself
  // shows plain "X".
  EXPECT_EQ(RuntimeRef().Bindings().Find("Vertical")->Controls, (std::vector<std::string>{"RightTrigger", "-X"}))
      << "the throttle keeps its trigger";
  RunFrames(2);
  // X has been down since it was bound and is not released in this test, so the axis sits at its
  // negative end.
  EXPECT_EQ(RuntimeRef().GetInput().GetAxis("Vertical"), -1) << "X now brakes";

  const int view = RowOf("ChangeView");
  Click(Cell(view, "Keys"));
  ASSERT_TRUE(_Screen->IsListening());
  // The first Escape only ends the wait for a key, and the old binding, C, stays.
  Tap(Engine::Key::Escape);
  EXPECT_FALSE(_Screen->IsListening());
  EXPECT_TRUE(_Screen->IsOpen()) << "Escape took back the wait, not the screen";
  EXPECT_EQ(_Screen->RowText(view, Column::Keys), "C");

  Click(*GetScene().Find("Canvas/ControlsScreen/Panel/Reset"));
  EXPECT_FALSE(RuntimeRef().Bindings().IsChanged("Vertical"));
  EXPECT_EQ(_Screen->RowText(brake, Column::Pad), "LeftTrigger");
  // Reset must reach the file as well as the running bindings, so the file is read afresh.
  Engine::ActiveBindings onDisk;
  onDisk.Load(Engine::InputBindings{}, _Content / "bindings.json");
  EXPECT_FALSE(onDisk.IsChanged("Vertical"));
  Click(*GetScene().Find("Canvas/ControlsScreen/Panel/Back"));
  EXPECT_FALSE(_Screen->IsOpen());
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
}

}  // namespace
