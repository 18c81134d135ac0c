#pragma once
// Named axes and buttons, raw keys, mouse, touches and game controllers. Backends (the SDL2
// devices, a scripted timeline) write them at the start of each frame; game code reads them
// during the frame. Every "down"/"up" edge is true for exactly the frame the state changed.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Input/Controller.h"
#include "Engine/Input/Keys.h"
#include "Engine/Runtime.h"

namespace Engine {

class Input;

/// Something that feeds inputs: polled once per frame, after the previous frame's values were
/// kept for edge detection.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(Input& input, const Time& time) = 0;
  /// After every source polled and touches were built: the frame's input as the game will see it.
  virtual void AfterPoll(const Input& /*input*/, const Time& /*time*/) {}
};

enum class TouchPhase : std::uint8_t {
  Began,       ///< the finger's first frame of contact
  Moved,       ///< still down and it moved since the previous frame
  Stationary,  ///< still down, same place
  Ended,       ///< lifted: reported for one frame, then the touch is gone
  Canceled,    ///< taken by the system: reported for one frame, then gone
};

struct Touch {
  std::int32_t FingerId = -1;  ///< stable while the finger stays down; 0 or more
  glm::vec2 Position{0};       ///< window pixels, origin top-left, y down
  glm::vec2 DeltaPosition{0};  ///< pixels moved since the previous frame; 0 when it began
  TouchPhase Phase = TouchPhase::Canceled;
};

/// What to listen for when a screen asks the player to press the new binding of an input.
enum class ListenFor : std::uint8_t { Keys, Controls, KeysAndControls };

/// What a listen caught.
struct CapturedInput {
  enum class Kind : std::uint8_t {
    None,      ///< nothing yet, or no listen
    Key,       ///< KeyValue went down
    Control,   ///< Control went down on some controller
    Canceled,  ///< Escape went down first
  };
  Kind What = Kind::None;
  Engine::Key KeyValue = Engine::Key::None;
  ControlRef Control;  ///< a stick axis caught pushed towards -1 is Negated; triggers never are
};

class Input final : public System {
 public:
  // ---- named inputs ----
  /// The value of a named axis, usually -1..1 (triggers 0..1); 0 for a name never set.
  float GetAxis(std::string_view name) const;
  /// True while the named button is held.
  bool GetButton(std::string_view name) const;
  /// True in the frame the button went down / came up.
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  /// Backends: a non-finite value is taken as 0 with one error line.
  void SetAxis(std::string_view name, float value);
  void SetButton(std::string_view name, bool down);

  // ---- keys ----
  /// True while held; None, Count and out-of-range values read false.
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;  ///< the frame it went down
  bool GetKeyUp(Key key) const;    ///< the frame it came up
  /// Backends: the key's level state; None, Count and out-of-range values are ignored.
  void SetKey(Key key, bool down);

  // ---- mouse ----
  bool GetMouseButton(MouseButton button) const;  ///< Count and out-of-range values read false
  bool GetMouseButtonDown(MouseButton button) const;
  bool GetMouseButtonUp(MouseButton button) const;
  glm::vec2 MousePosition() const { return _MousePosition; }  ///< window pixels, origin top-left, y down
  glm::vec2 MouseScrollDelta() const { return _Scroll; }      ///< wheel notches this frame (y up = away from the user)
  void SetMouseButton(MouseButton button, bool down);        ///< out-of-range values are ignored
  /// A non-finite position is refused with one error line; the last position stays.
  void SetMousePosition(glm::vec2 pixels);
  /// Adds to this frame's wheel motion (cleared at each frame start); non-finite is refused.
  void AddMouseScroll(glm::vec2 notches);

  // ---- touches ----
  /// Touches of this frame in the order their fingers came down.
  int TouchCount() const { return static_cast<int>(_Touches.size()); }
  /// The touch at `index` (0..TouchCount()-1); out of range: one error line and a canceled
  /// touch with FingerId -1.
  const Touch& GetTouch(int index) const;
  std::span<const Touch> Touches() const { return _Touches; }
  /// Backends: finger `fingerId` (0 or more) is in contact at `pixels`. Repeat every frame or
  /// not: contact holds until ReleaseTouch. A negative id or a non-finite position is refused
  /// with one error line.
  void SetTouch(std::int32_t fingerId, glm::vec2 pixels);
  /// Backends: the finger left the surface (`canceled`: the system took it). Unknown ids are ignored.
  void ReleaseTouch(std::int32_t fingerId, bool canceled = false);
  /// While on, the left mouse button acts as finger 0 at the mouse position (desktop stand-in
  /// for a touch screen). Finger 0 is left alone while the button is up, so sources may still
  /// script it.
  bool MouseAsTouch() const { return _MouseAsTouch; }
  void SetMouseAsTouch(bool enabled) { _MouseAsTouch = enabled; }

  // ---- game controllers ----
  /// Controllers connected this frame, in the order they connected.
  const std::vector<ControllerState>& Controllers() const { return _Controllers; }
  /// Backends: replaces the list. Non-finite axes become 0 with one error line; values are
  /// clamped to their ranges.
  void SetControllers(std::vector<ControllerState> controllers);

  // ---- listening for a new binding ----
  /// From the next frame's poll on, catches the first key (Keys) or controller control
  /// (Controls) that goes down, then stops listening; Escape going down cancels instead and is
  /// never caught. A key or control already held when listening starts counts only once it is
  /// released and pressed again. A controller button goes down when pressed; a stick or trigger
  /// when it passes half travel. Several going down in one frame: keys before controls, each
  /// in enum order, the first controller first. Listening again starts afresh.
  void Listen(ListenFor what);
  /// Stops listening without catching anything; what was caught before stays until taken.
  void StopListening() { _Listening = false; }
  bool IsListening() const { return _Listening; }
  /// What the last listen caught (Kind None while it still listens or after it was taken), and forgets it.
  CapturedInput TakeCaptured();

  /// Every named axis and button set so far with its value (buttons as 1 or 0; an axis wins over
  /// a button of the same name), in name order: what a recorder writes.
  std::vector<std::pair<std::string, float>> NamedValues() const;

  /// Sources are polled in the order added; the caller keeps them alive until removed.
  void AddSource(InputSource& source);
  void RemoveSource(InputSource& source);

  void BeginFrame(const Time& time) override;

 private:
  struct Button {
    bool Down = false;
    bool WasDown = false;
  };
  struct Contact {
    std::int32_t FingerId = 0;
    glm::vec2 Position{0};
    glm::vec2 PreviousPosition{0};
    bool Down = false;
    bool WasDown = false;
    bool Canceled = false;
  };
  void StartTouchFrame();
  void CatchListened();
  bool CatchControl(const ControllerState& pad);
  void ApplyMouseAsTouch();
  void BuildTouches();

  std::map<std::string, float, std::less<>> _Axes;
  std::map<std::string, Button, std::less<>> _Buttons;
  std::array<Button, KeyCount> _Keys{};
  std::array<Button, MouseButtonCount> _Mouse{};
  glm::vec2 _MousePosition{0};
  glm::vec2 _Scroll{0};
  std::vector<Contact> _Contacts;  // in the order fingers came down
  std::vector<Touch> _Touches;
  Touch _NoTouch;
  bool _MouseAsTouch = false;
  std::vector<ControllerState> _Controllers;
  std::vector<ControllerState> _PreviousControllers;  // last frame's, kept only while listening
  ListenFor _ListenFor = ListenFor::Keys;
  bool _Listening = false;
  CapturedInput _Captured;
  std::vector<InputSource*> _Sources;
};

}  // namespace Engine
