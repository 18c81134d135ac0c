/*
 * Passes advertising calls to one replaceable provider and delivers the answers on the frame loop.
 * Providers queue callbacks through Post, and BeginFrame updates the provider first, then runs
 * what is queued.
 */
#include "Engine/Platform/Ads.h"

#include <utility>

#include "Engine/Platform/UnavailableAds.h"

namespace Engine {

namespace {
constexpr const char* NoProvider = "no advertising provider is set";
}

void AdsProvider::Post(std::function<void()> callback) const {
  // A detached provider's callbacks are dropped.
  if (_Service) _Service->Post(std::move(callback));
}

Runtime* AdsProvider::GetRuntime() const { return _Service ? &_Service->GetRuntime() : nullptr; }

AdsService::AdsService(Runtime& runtime) : _Runtime(runtime) { SetProvider(nullptr); }

AdsService::~AdsService() = default;

void AdsService::SetProvider(std::unique_ptr<AdsProvider> provider) {
  // _Provider is never left null, so the forwarding methods need no check.
  if (!provider) provider = std::make_unique<UnavailableAds>(NoProvider);
  // Cut the old provider's link before the next line destroys it, so that nothing it posts while
  // dying reaches the queue.
  if (_Provider) _Provider->_Service = nullptr;
  _Provider = std::move(provider);
  _Provider->_Service = this;
}

void AdsService::Initialize(const std::string& gameId, bool testMode,
                            std::shared_ptr<IAdsInitializationListener> listener) {
  _Provider->Initialize(gameId, testMode, std::move(listener));
}

void AdsService::Load(const std::string& placementId, std::shared_ptr<IAdsLoadListener> listener) {
  _Provider->Load(placementId, std::move(listener));
}

void AdsService::Show(const std::string& placementId, std::shared_ptr<IAdsShowListener> listener) {
  _Provider->Show(placementId, std::move(listener));
}

void AdsService::Post(std::function<void()> callback) {
  if (callback) _Pending.push_back(std::move(callback));
}

void AdsService::BeginFrame(const Time& time) {
  _Provider->Update(time);
  // The queue is emptied before the loop: a callback that posts again adds to the next frame's
  // batch and cannot invalidate this iteration.
  std::vector<std::function<void()>> due = std::exchange(_Pending, {});
  for (const auto& callback : due) callback();
}

}  // namespace Engine
