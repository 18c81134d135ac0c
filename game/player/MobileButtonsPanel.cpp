/*
 * Slides a panel between two heights and swaps its open and close buttons. A click only sets the
 * target and the visible button; OnUpdate then moves the rectangle a step per frame until it
 * reaches the target.
 */
#include "player/MobileButtonsPanel.h"

#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Torvan {

void MobileButtonsPanel::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("CloseY", CloseY);
  v.Visit("OpenY", OpenY);
  v.Visit("OpenCloseSpeed", OpenCloseSpeed);
  v.Visit("OpenButton", OpenButton);
  v.Visit("CloseButton", CloseButton);
}

void MobileButtonsPanel::OnStart() {
  // Done before the checks below, so a panel that cannot slide still begins with the closed set of
  // buttons.
  ShowButtons(false);
  _RectTR = GetComponent<Engine::RectTransform>();
  if (!_RectTR) {
    Engine::Log::Error("MobileButtonsPanel on \"{}\": no RectTransform to slide; switched off", GetSceneObject().Name);
    SetEnabled(false);
    return;
  }
  if (!std::isfinite(CloseY) || !std::isfinite(OpenY)) {
    Engine::Log::Error("MobileButtonsPanel on \"{}\": CloseY {} / OpenY {} must be finite; it stays where it is",
                       GetSceneObject().Name, CloseY, OpenY);
    // The empty handle is what makes OnUpdate return early; the component stays enabled, but its
    // buttons are not wired.
    _RectTR = nullptr;
    return;
  }
  _RectTR->AnchoredPosition.y = CloseY;
  if (OpenButton) _OpenListener = OpenButton->OnClick.Add(*this, [this] { Open(); });
  if (CloseButton) _CloseListener = CloseButton->OnClick.Add(*this, [this] { Close(); });
}

void MobileButtonsPanel::OnDestroy() {
  if (OpenButton) OpenButton->OnClick.Remove(_OpenListener);
  if (CloseButton) CloseButton->OnClick.Remove(_CloseListener);
}

void MobileButtonsPanel::Open() {
  _TargetY = OpenY;
  ShowButtons(true);
}

void MobileButtonsPanel::Close() {
  _TargetY = CloseY;
  ShowButtons(false);
}

void MobileButtonsPanel::ShowButtons(bool open) {
  if (OpenButton) OpenButton->GetSceneObject().SetActive(!open);
  if (CloseButton) CloseButton->GetSceneObject().SetActive(open);
}

void MobileButtonsPanel::OnUpdate() {
  if (!_RectTR) return;
  float& y = _RectTR->AnchoredPosition.y;
  const float step = GetScene().GetRuntime().GetTime().DeltaTime * OpenCloseSpeed;
  // Written as !(step > 0) so that a NaN step also stops here, which step <= 0 would let through.
  if (y == _TargetY || !(step > 0)) return;
  const float difference = _TargetY - y;
  // Landing exactly on the target prevents overshoot and lets the equality test above end the
  // slide. At speed 1000 and 0.016 s a step is 16, so 0 to 40 goes 16, 32, 40.
  y = std::abs(difference) <= step ? _TargetY : y + std::copysign(step, difference);
}

}  // namespace Torvan
