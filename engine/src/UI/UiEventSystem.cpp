/*
 * Finds the widgets under each pointer and turns mouse and touch state into enter, exit, down,
 * drag, up and click hooks. BeginFrame samples the input, processes each sample, then forgets
 * pointers that have left. Each Pointer remembers what it presses and is inside of, while the
 * widget holds the matching ids in _Pressing and _Inside; a hook for leaving or releasing fires
 * only if the id was still in the widget's list. Hooks can disable widgets, so handles and
 * interactability are tested again between calls.
 */
#include "Engine/UI/UiEventSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Input/Input.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

namespace {

using WidgetVisit = std::function<void(RectTransform&, const UiFrame&)>;

// Visits a parent before its children and skips the whole subtree of an inactive object. An object
// without a RectTransform hands its parent's frame on unchanged, and the canvas object uses the
// given frame as it is, since that is already its own.
void Walk(const SceneObject& object, const UiFrame& parent, bool canvasObject, const WidgetVisit& visit) {
  if (!object.ActiveInHierarchy()) return;
  UiFrame frame = parent;
  if (RectTransform* rect = object.GetComponent<RectTransform>()) {
    if (!canvasObject) frame = rect->FrameIn(parent);
    visit(*rect, frame);
  }
  for (const Transform* child : object.GetTransform().Children()) Walk(child->GetSceneObject(), frame, false, visit);
}

// One enabled component is enough: a Graphic with RaycastTarget set, or any Selectable, even one
// that is not interactable.
bool TakesPointers(const SceneObject& object) {
  for (const auto& component : object.Components()) {
    if (!component->Enabled()) continue;
    const auto* graphic = dynamic_cast<const Graphic*>(component.get());
    if (graphic && graphic->RaycastTarget) return true;
    if (dynamic_cast<const Selectable*>(component.get())) return true;
  }
  return false;
}

template <class T>
bool Contains(const std::vector<T>& items, const T& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Adds or removes a pointer id; true when that changed anything.
bool AddId(std::vector<std::int64_t>& ids, std::int64_t id) {
  if (Contains(ids, id)) return false;
  ids.push_back(id);
  return true;
}
bool RemoveId(std::vector<std::int64_t>& ids, std::int64_t id) { return std::erase(ids, id) > 0; }

}  // namespace

UiEventSystem::UiEventSystem(Runtime& runtime) : _Runtime(runtime) {}

UiEventSystem::~UiEventSystem() = default;

void UiEventSystem::SetScreenSize(glm::vec2 pixels) {
  // Written as a negated conjunction so that NaN, infinity and sizes below one pixel all take the
  // refusal path and the old size stays.
  if (!(std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x >= 1 && pixels.y >= 1)) {
    Log::Error("UI: screen size ({}, {}) refused; it stays ({}, {})", pixels.x, pixels.y, _ScreenSize.x, _ScreenSize.y);
    return;
  }
  _ScreenSize = pixels;
}

void UiEventSystem::AddCanvas(Canvas& canvas) {
  if (!Contains(_Canvases, Handle<Canvas>(&canvas))) _Canvases.emplace_back(&canvas);
}

void UiEventSystem::RemoveCanvas(Canvas& canvas) {
  // Handles that have gone empty are dropped on the same pass.
  std::erase_if(_Canvases, [&](const Handle<Canvas>& c) { return !c || c.Get() == &canvas; });
}

std::vector<Canvas*> UiEventSystem::Canvases() const {
  std::vector<Canvas*> out;
  for (const Handle<Canvas>& c : _Canvases) {
    if (c && c->IsActiveAndEnabled() && c->IsRoot()) out.push_back(c.Get());
  }
  // Stable, so canvases with equal SortOrder keep the order in which they were added.
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->SortOrder < b->SortOrder; });
  return out;
}

void UiEventSystem::VisitWidgets(const WidgetVisit& visit) const {
  for (Canvas* canvas : Canvases()) Walk(canvas->GetSceneObject(), canvas->Frame(), true, visit);
}

std::vector<UiRaycastHit> UiEventSystem::RaycastAll(glm::vec2 screenPoint) const {
  std::vector<UiRaycastHit> hits;
  if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return hits;
  for (Canvas* canvas : Canvases()) {
    Walk(canvas->GetSceneObject(), canvas->Frame(), true, [&](RectTransform& rect, const UiFrame& frame) {
      if (TakesPointers(rect.GetSceneObject()) && frame.ContainsScreenPoint(screenPoint)) {
        hits.push_back({&rect, canvas});
      }
    });
  }
  // The walk goes from low to high SortOrder and from parent to child, so reversing puts the last
  // visited widget first. With canvases of order 0 and 1, hits on canvas 1 precede those on canvas
  // 0.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

// ---- pointers ----

void UiEventSystem::Sample(const Input& input) {
  std::vector<PointerSample>& samples = _Samples;
  samples.clear();
  if (!input.MouseAsTouch()) {
    const glm::vec2 mouse = input.MousePosition();
    const bool held = input.GetMouseButton(MouseButton::Left);
    const bool up = input.GetMouseButtonUp(MouseButton::Left);
    // The mouse yields no sample until it moves or its left button is held or released, so an
    // untouched mouse highlights nothing.
    if (mouse != _LastMouse || held || up) _MouseSeen = true;
    _LastMouse = mouse;
    if (_MouseSeen) {
      samples.push_back({MousePointerId, mouse, input.GetMouseButtonDown(MouseButton::Left), held, up, false, false});
    }
  }
  for (const Touch& touch : input.Touches()) {
    PointerSample s;
    s.Id = touch.FingerId;
    s.Position = touch.Position;
    s.WentDown = touch.Phase == TouchPhase::Began;
    s.WentUp = touch.Phase == TouchPhase::Ended || touch.Phase == TouchPhase::Canceled;
    s.Held = !s.WentUp;
    s.Canceled = touch.Phase == TouchPhase::Canceled;
    // A lifted finger has no position afterwards, so its pointer ends with this sample, whereas
    // the mouse stays inside widgets after a button release.
    s.Leaving = s.WentUp;
    samples.push_back(s);
  }
}

void UiEventSystem::BeginFrame(const Time& /*time*/) {
  for (Pointer& p : _Pointers) p.Seen = false;
  Sample(_Runtime.GetInput());
  for (const PointerSample& sample : _Samples) Process(sample);
  for (Pointer& p : _Pointers) {
    // Covers both fingers that lifted in this frame and pointers that got no sample at all. Forget
    // must run before the erase, as it needs the pointer's record to send the remaining hooks.
    if (!p.Seen) Forget(p);
  }
  std::erase_if(_Pointers, [](const Pointer& p) { return !p.Seen; });
}

UiEventSystem::Pointer& UiEventSystem::PointerFor(std::int64_t id) {
  for (Pointer& p : _Pointers) {
    if (p.Id == id) return p;
  }
  _Pointers.push_back({id});
  return _Pointers.back();
}

UiEventSystem::Chain UiEventSystem::SelectablesAt(glm::vec2 screenPoint) const {
  Chain chain;
  const auto hits = RaycastAll(screenPoint);
  // Only the front hit counts. If neither it nor its ancestors hold a Selectable, the chain is
  // empty and widgets behind it get nothing.
  if (hits.empty() || !hits.front().Widget) return chain;
  // Climbing from the hit to the root puts the nearest Selectable first and lets its ancestors
  // count as entered too.
  for (const Transform* t = &hits.front().Widget->GetTransform(); t; t = t->Parent()) {
    for (Selectable* s : t->GetSceneObject().GetComponents<Selectable>()) chain.emplace_back(s);
  }
  return chain;
}

void UiEventSystem::Process(const PointerSample& sample) {
  Pointer& pointer = PointerFor(sample.Id);
  pointer.Position = sample.Position;
  pointer.Seen = !sample.Leaving;  // a lifted finger is released here and forgotten below
  const auto chain = SelectablesAt(sample.Position);
  const Handle<Selectable> nearest = chain.empty() ? Handle<Selectable>() : chain.front();
  const PointerEvent event{sample.Id, sample.Position};
  if (!sample.Leaving) UpdateInside(pointer, event, chain);
  if (sample.WentDown) {
    // A sample that went down sends no drag in the same frame. If it also went up, the release
    // below follows at once, so a quick tap still clicks.
    Press(pointer, event, nearest);
  } else if (sample.Held && pointer.Pressed && Contains(pointer.Pressed->_Pressing, sample.Id) &&
             pointer.Pressed->IsInteractableNow()) {
    pointer.Pressed->OnPointerDrag(event);
  }
  if (sample.WentUp) Release(pointer, event, nearest, sample.Canceled);
}

void UiEventSystem::UpdateInside(Pointer& pointer, const PointerEvent& event, const Chain& chain) {
  Chain inside;
  for (const Handle<Selectable>& s : chain) {
    if (s && s->IsInteractableNow()) inside.push_back(s);
  }
  for (const Handle<Selectable>& old : pointer.Inside) {
    // Removing the id decides whether the exit is sent: a widget disabled meanwhile has emptied
    // its list and sent its own exit.
    if (old && !Contains(inside, old) && RemoveId(old->_Inside, event.PointerId)) old->OnPointerExit(event);
  }
  pointer.Inside = inside;
  for (const Handle<Selectable>& s : inside) {
    // An earlier hook may have switched it off meanwhile.
    if (s && s->IsInteractableNow() && AddId(s->_Inside, event.PointerId)) s->OnPointerEnter(event);
  }
}

void UiEventSystem::Press(Pointer& pointer, const PointerEvent& event, const Handle<Selectable>& nearest) {
  Release(pointer, event, nullptr, true);  // a press never seen released ends without a click
  if (!nearest || !nearest->IsInteractableNow()) return;  // a non-interactable widget still keeps it from its parents
  pointer.Pressed = nearest;
  AddId(nearest->_Pressing, event.PointerId);
  nearest->OnPointerDown(event);
}

void UiEventSystem::Release(Pointer& pointer, const PointerEvent& event, const Handle<Selectable>& nearest,
                            bool canceled) {
  // The press is taken out of the pointer before any hook runs. If the widget was disabled
  // meanwhile, its id is gone and neither up nor click follows.
  const Handle<Selectable> pressed = std::exchange(pointer.Pressed, nullptr);
  if (!pressed || !RemoveId(pressed->_Pressing, event.PointerId)) return;
  pressed->OnPointerUp(event);
  // The up hook may have changed the widget, so it is checked again. A click also needs the
  // release to land on the pressed widget: pressing one button and lifting over another clicks
  // neither.
  if (!canceled && pressed && pressed->IsInteractableNow() && nearest == pressed) pressed->OnPointerClick(event);
}

void UiEventSystem::Forget(Pointer& pointer) {
  const PointerEvent event{pointer.Id, pointer.Position};
  Release(pointer, event, nullptr, true);
  const auto inside = std::exchange(pointer.Inside, {});
  for (const Handle<Selectable>& s : inside) {
    if (s && RemoveId(s->_Inside, event.PointerId)) s->OnPointerExit(event);
  }
}

}  // namespace Engine
