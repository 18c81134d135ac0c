#pragma once
// Routes the mouse and touches to UI widgets, headless as in a window.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Runtime.h"
#include "Engine/Scene/Handle.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

class Canvas;
class Input;

/// One widget under a screen point.
struct UiRaycastHit {
  Handle<RectTransform> Widget;
  Handle<Canvas> OnCanvas;
};

/// Owned by the runtime and stepped right after Engine::Input in BeginFrame, so widget state
/// (pressed, pointer inside) and clicks are settled before any component's update of the frame.
///
/// Pointers: the mouse (id MousePointerId, left button; it hovers only once it has moved or
/// pressed, so a headless run has no phantom pointer in a corner) unless Input::MouseAsTouch is
/// on, and every touch (its finger id). Draw order is canvas order (SortOrder, then the order
/// they were enabled), then hierarchy order depth first: later is on top and takes pointers
/// first. A widget takes pointers when its object is active and it has a RectTransform and an
/// enabled Graphic with RaycastTarget or an enabled Selectable.
class UiEventSystem final : public System {
 public:
  explicit UiEventSystem(Runtime& runtime);
  ~UiEventSystem() override;

  /// Window px the canvases cover; 1280 x 720 until the frontend sets it.
  glm::vec2 ScreenSize() const { return _ScreenSize; }
  /// Sizes below 1 px or non-finite are refused with one error line; the last size stays.
  void SetScreenSize(glm::vec2 pixels);

  /// Active canvases with no canvas above them, in draw order.
  std::vector<Canvas*> Canvases() const;
  /// Calls `visit` for every active widget (object with a RectTransform) of every drawn canvas,
  /// in draw order, with its frame. The tree must not change during the walk.
  void VisitWidgets(const std::function<void(RectTransform&, const UiFrame&)>& visit) const;
  /// Every widget that takes pointers under `screenPoint` (window px), top-most first.
  std::vector<UiRaycastHit> RaycastAll(glm::vec2 screenPoint) const;
  /// True when some widget takes pointers at `screenPoint`.
  bool IsPointerOverUi(glm::vec2 screenPoint) const { return !RaycastAll(screenPoint).empty(); }

  /// Reads this frame's pointers from Engine::Input and updates the widgets.
  void BeginFrame(const Time& time) override;

  /// Canvases join while enabled (they call these themselves); adding one twice or removing
  /// one that is not there changes nothing.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

 private:
  struct PointerSample {
    std::int64_t Id = 0;
    glm::vec2 Position{0};
    bool WentDown = false;
    bool Held = false;
    bool WentUp = false;
    bool Canceled = false;  ///< released without a click
    bool Leaving = false;   ///< gone after this frame (a lifted finger)
  };
  struct Pointer {
    std::int64_t Id = 0;
    glm::vec2 Position{0};  ///< screen px, last sampled
    Handle<Selectable> Pressed;
    std::vector<Handle<Selectable>> Inside;
    bool Seen = false;  ///< sampled this frame and still there afterwards
  };
  using Chain = std::vector<Handle<Selectable>>;

  /// Refills _Samples with this frame's mouse and touch pointers.
  void Sample(const Input& input);
  /// The Selectables on the top-most widget under the point and on its ancestors, nearest first.
  Chain SelectablesAt(glm::vec2 screenPoint) const;
  void Process(const PointerSample& sample);
  void UpdateInside(Pointer& pointer, const PointerEvent& event, const Chain& chain);
  void Press(Pointer& pointer, const PointerEvent& event, const Handle<Selectable>& nearest);
  void Release(Pointer& pointer, const PointerEvent& event, const Handle<Selectable>& nearest, bool canceled);
  void Forget(Pointer& pointer);
  Pointer& PointerFor(std::int64_t id);

  Runtime& _Runtime;
  glm::vec2 _ScreenSize{1280, 720};
  std::vector<Handle<Canvas>> _Canvases;  // in the order enabled
  std::vector<Pointer> _Pointers;
  std::vector<PointerSample> _Samples;  // this frame's, kept to reuse its storage
  glm::vec2 _LastMouse{0};
  bool _MouseSeen = false;
};

}  // namespace Engine
