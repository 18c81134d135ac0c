// Touch contacts reported by sources, turned into per-frame touches with phases.

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Input/Input.h"

namespace Engine {

// An index out of range is logged and answered with _NoTouch, so the caller still gets a valid
// reference. A reference into _Touches lasts until BuildTouches refills the list.
const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= TouchCount()) {
    Log::Error("Input: touch {} asked for, but there are {} touches", index, TouchCount());
    return _NoTouch;
  }
  return _Touches[static_cast<std::size_t>(index)];
}

void Input::SetTouch(std::int32_t fingerId, glm::vec2 pixels) {
  if (fingerId < 0 || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) {
    Log::Error("Input: touch of finger {} at ({}, {}) refused: needs an id of 0 or more and a finite position",
               fingerId, pixels.x, pixels.y);
    return;
  }
  auto it = std::find_if(_Contacts.begin(), _Contacts.end(), [&](const Contact& c) { return c.FingerId == fingerId; });
  if (it == _Contacts.end()) {
    Contact contact;
    contact.FingerId = fingerId;
    contact.PreviousPosition = pixels;
    it = _Contacts.insert(_Contacts.end(), contact);
  }
  it->Position = pixels;
  // This also revives a contact released since the last StartTouchFrame: a finger that was down,
  // lifted and put back within one frame reads as moved or stationary, with no Ended or Began.
  it->Down = true;
  it->Canceled = false;
}

// The contact stays in the list so that BuildTouches can report its end; the next StartTouchFrame
// removes it.
void Input::ReleaseTouch(std::int32_t fingerId, bool canceled) {
  for (Contact& c : _Contacts) {
    if (c.FingerId != fingerId || !c.Down) continue;
    c.Down = false;
    c.Canceled = canceled;
  }
}

void Input::StartTouchFrame() {
  // A contact that ended last frame has been reported; it goes now.
  std::erase_if(_Contacts, [](const Contact& c) { return !c.Down; });
  for (Contact& c : _Contacts) {
    c.WasDown = true;
    // Deltas span the whole frame, however often SetTouch is called: from x = 10, calls with 14
    // and then 20 give 10.
    c.PreviousPosition = c.Position;
  }
}

void Input::ApplyMouseAsTouch() {
  if (!_MouseAsTouch) return;
  if (GetMouseButton(MouseButton::Left)) {
    SetTouch(0, _MousePosition);
  } else if (GetMouseButtonUp(MouseButton::Left)) {
    SetTouch(0, _MousePosition);  // lifted where the pointer is now
    // Must follow SetTouch, which marks the contact as down again.
    ReleaseTouch(0);
  }
}

void Input::BuildTouches() {
  _Touches.clear();
  for (const Contact& c : _Contacts) {
    if (!c.Down && !c.WasDown) continue;  // down and up inside one poll: never seen
    Touch touch;
    touch.FingerId = c.FingerId;
    touch.Position = c.Position;
    if (!c.WasDown) {
      touch.Phase = TouchPhase::Began;
    } else {
      // A contact that went from (10, 10) to (13, 10) gets (3, 0) and, while still down, the phase
      // Moved.
      touch.DeltaPosition = c.Position - c.PreviousPosition;
      if (!c.Down) {
        touch.Phase = c.Canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      } else {
        touch.Phase = touch.DeltaPosition == glm::vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
      }
    }
    _Touches.push_back(touch);
  }
}

}  // namespace Engine
