/*
 * Runs a full-screen card that holds the game still until the player closes it. Open sets the
 * countdown and takes the hold; each update then adds unscaled time, renews the hold and redraws
 * the button and label. Close and OnDestroy both end in ReleaseGame, which hands the saved time
 * scale back once.
 */
#include "Engine/Platform/AdCard.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {
constexpr float MaxClosableAfter = 60;  // s
}

void AdCard::Reflect(FieldVisitor& v) {
  Component::Reflect(v);
  v.Visit("CloseButton", CloseButton);
  v.Visit("CloseLabel", CloseLabel);
  v.Visit("PromotionButton", PromotionButton);
  v.Visit("TestModeBadge", TestModeBadge);
  v.Visit("CloseText", CloseText);
  v.Visit("CountdownText", CountdownText);
  v.Visit("PausesGame", PausesGame);
}

std::string AdCard::OnLoaded() {
  return CloseButton ? "" : "AdCard: CloseButton is not set; the card could never be closed";
}

void AdCard::Open(float closableAfter, bool testMode) {
  // NaN would pass through clamp, so non-finite input becomes 0; 90 becomes 60 and -3 becomes 0.
  _ClosableAfter = std::isfinite(closableAfter) ? std::clamp(closableAfter, 0.0f, MaxClosableAfter) : 0.0f;
  _SecondsShown = 0;
  if (TestModeBadge) TestModeBadge->SetActive(testMode);
  HoldGame();
  Refresh();
}

void AdCard::OnStart() {
  // Handlers are added once, so a second start cannot make one click fire twice.
  if (!_Wired) {
    if (CloseButton) CloseButton->OnClick.Add(*this, [this] { Close(); });
    if (PromotionButton) PromotionButton->OnClick.Add(*this, [this] { OnClicked.Invoke(); });
    _Wired = true;
  }
  Refresh();
}

void AdCard::OnUpdate() {
  _SecondsShown += GetScene().GetRuntime().GetTime().UnscaledDeltaTime;
  HoldGame();
  Refresh();
}

void AdCard::OnDestroy() { ReleaseGame(); }

void AdCard::HoldGame() {
  // Without the _Closed test, an update after Close would stop the game again.
  if (!PausesGame || _Closed) return;
  Runtime& runtime = GetScene().GetRuntime();
  const float scale = runtime.GetTime().TimeScale;
  if (scale == 0) return;
  // A level loaded under the card has set its own scale: that is the one to give back.
  _ResumeScale = scale;
  runtime.SetTimeScale(0);
  _Pausing = true;
}

void AdCard::ReleaseGame() {
  if (!_Pausing) return;
  _Pausing = false;
  GetScene().GetRuntime().SetTimeScale(_ResumeScale);
}

void AdCard::Refresh() {
  if (CloseButton) CloseButton->Interactable = Closable();
  if (Text* label = CloseLabel.Get()) {
    // Rounds up: with 5 s to wait and 3.2 s shown, 1.8 s are left and the label says 2.
    const int left = static_cast<int>(std::ceil(_ClosableAfter - _SecondsShown));
    label->Text = Closable() ? CloseText : fmt::format("{} {}", CountdownText, left);
  }
}

void AdCard::Close() {
  if (_Closed || !Closable()) return;
  _Closed = true;
  ReleaseGame();
  OnClosed.Invoke();
}

}  // namespace Engine
