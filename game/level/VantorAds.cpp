/*
 * Counts level starts and, when the count equals AdvertStart, swaps the plain leave buttons for
 * advert ones. The count sits in a component on a persistent object, so OnStart of a newly loaded
 * level finds the one left by the level before. Both advert buttons go through
 * ShowAdvertAndResetCount before they load a scene, which begins a new round of counting.
 */
#include "level/VantorAds.h"

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/UI/Button.h"

namespace Torvan {

namespace {

/// Keeps the run's count where scene loads do not reach it, and nothing outlives the run.
class AdsLevelCount final : public Engine::Component {
 public:
  std::int32_t Count = 0;
};

// With `create` false a missing counter gives null and the scene stays as it was; with true the
// caller gets the existing counter or a new one at 0.
AdsLevelCount* CountOf(Engine::Scene& scene, bool create) {
  if (auto* holder = scene.FindObjectOfType<AdsLevelCount>()) return holder;
  if (!create) return nullptr;
  Engine::SceneObject& holder = scene.CreateObject("VantorAds.reklamSayisi");
  holder.MarkPersistent();
  return holder.AddComponent<AdsLevelCount>();
}

void SetShown(const Engine::Handle<Engine::SceneObject>& target, bool shown) {
  if (Engine::SceneObject* object = target.Get()) object->SetActive(shown);
}

}  // namespace

void VantorAds::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("adloader", adloader);
  v.Visit("restartBtn", restartBtn);
  v.Visit("menuBtn", menuBtn);
  v.Visit("restartBtnAds", restartBtnAds);
  v.Visit("menuBtnAds", menuBtnAds);
}

std::int32_t VantorAds::reklamSayisi() {
  // Being static, this has no scene of its own and asks the current runtime for one; without a
  // runtime or a counter the answer is 0.
  Engine::Runtime* runtime = Engine::Runtime::Current();
  const AdsLevelCount* count = runtime ? CountOf(runtime->GetScene(), false) : nullptr;
  return count ? count->Count : 0;
}

void VantorAds::OnStart() {
  SetShown(restartBtn, true);
  SetShown(menuBtn, true);
  SetShown(restartBtnAds, false);
  SetShown(menuBtnAds, false);
  AdsLevelCount* count = CountOf(GetScene(), true);
  ++count->Count;
  // Equality, not "at least": starts 1 and 2 keep the plain buttons, 3 swaps them, and 4 keeps the
  // plain ones again.
  if (count->Count == AdvertStart) {
    SetShown(restartBtn, false);
    SetShown(menuBtn, false);
    SetShown(restartBtnAds, true);
    SetShown(menuBtnAds, true);
  }
  // Wired on each start, even when the advert buttons stay hidden; an unset handle is skipped
  // silently by WireButton.
  WireButton(restartBtnAds.Get(), "restartBtnAds", &VantorAds::restartWithsAdsMethods);
  WireButton(menuBtnAds.Get(), "menuBtnAds", &VantorAds::menuWithAdsMethod);
}

void VantorAds::WireButton(const Engine::SceneObject* target, const char* field, void (VantorAds::*method)()) {
  if (!target) return;
  Engine::Button* button = target->GetComponent<Engine::Button>();
  if (!button) {
    Engine::Log::Error("[{}] VantorAds: {} \"{}\" has no Button to click", GetSceneObject().Name, field, target->Name);
    return;
  }
  button->OnClick.Add(*this, [this, method] { (this->*method)(); });
}

void VantorAds::ShowAdvertAndResetCount() {
  if (InterstitialAd* ad = adloader.Get()) {
    ad->ShowAd();
  } else {
    Engine::Log::Error("[{}] VantorAds: adloader is not set; leaving without an advert", GetSceneObject().Name);
  }
  // Reset before the caller loads a scene, so the next level's OnStart counts from 0 to 1.
  CountOf(GetScene(), true)->Count = 0;
}

void VantorAds::restartWithsAdsMethods() {
  ShowAdvertAndResetCount();
  Engine::Runtime& runtime = GetScene().GetRuntime();
  runtime.LoadScene(runtime.ActiveSceneIndex());
}

void VantorAds::menuWithAdsMethod() {
  ShowAdvertAndResetCount();
  GetScene().GetRuntime().LoadScene(MenuScene);
}

}  // namespace Torvan
