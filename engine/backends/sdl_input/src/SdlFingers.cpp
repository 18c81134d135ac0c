/*
 * Holds the fingers reported by touch events and writes them to the input at each poll. Down, Move
 * and Up only change the list; Poll numbers new fingers, reports them and drops the released ones.
 * A tap that begins and ends between two polls is stretched: one poll reports the contact, the
 * next its release.
 */
#include "SdlFingers.h"

#include <algorithm>

#include "Engine/Input/Input.h"

namespace EngineBackends {

SdlFingers::Finger* SdlFingers::Find(SDL_TouchID touch, SDL_FingerID finger) {
  const auto it = std::find_if(_Fingers.begin(), _Fingers.end(),
                               [&](const Finger& f) { return f.Touch == touch && f.Id == finger && f.Down; });
  return it == _Fingers.end() ? nullptr : &*it;
}

void SdlFingers::Down(SDL_TouchID touch, SDL_FingerID finger, glm::vec2 pixels) {
  if (Finger* known = Find(touch, finger)) {  // a lost up event: carry on with the same finger
    known->Position = pixels;
    return;
  }
  Finger f;
  f.Touch = touch;
  f.Id = finger;
  f.Position = pixels;
  _Fingers.push_back(f);
}

void SdlFingers::Move(SDL_TouchID touch, SDL_FingerID finger, glm::vec2 pixels) {
  if (Finger* f = Find(touch, finger)) f->Position = pixels;
}

void SdlFingers::Up(SDL_TouchID touch, SDL_FingerID finger, glm::vec2 pixels) {
  Finger* f = Find(touch, finger);
  if (!f || f->ReleasePending) return;
  f->Position = pixels;
  if (f->Unseen) {
    f->ReleasePending = true;
  } else {
    f->Down = false;
  }
}

void SdlFingers::CancelAll() {
  for (Finger& f : _Fingers) {
    f.Canceled = true;
    if (f.Unseen) {
      f.ReleasePending = true;
    } else {
      f.Down = false;
    }
  }
}

// Released fingers keep their ids until Poll has reported them, so a new finger can't take over an
// id in the poll that releases it. With 1 and 3 in use and first at 1, the result is 2.
std::int32_t SdlFingers::FreeId(std::int32_t first) const {
  for (std::int32_t id = first;; ++id) {
    const bool taken = std::any_of(_Fingers.begin(), _Fingers.end(), [&](const Finger& f) { return f.EngineId == id; });
    if (!taken) return id;
  }
}

void SdlFingers::Poll(Engine::Input& input) {
  const std::int32_t first = input.MouseAsTouch() ? 1 : 0;
  for (Finger& f : _Fingers) {
    if (f.EngineId < 0) f.EngineId = FreeId(first);
    if (f.Down) {
      input.SetTouch(f.EngineId, f.Position);
    } else {
      input.ReleaseTouch(f.EngineId, f.Canceled);
    }
  }
  std::erase_if(_Fingers, [](const Finger& f) { return !f.Down; });
  for (Finger& f : _Fingers) {
    f.Unseen = false;
    // The contact was reported above; clearing Down only after the erase leaves the finger for the
    // next poll to release.
    if (f.ReleasePending) f.Down = false;
    f.ReleasePending = false;
  }
}

}  // namespace EngineBackends
