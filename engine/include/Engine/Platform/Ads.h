#pragma once
// The advertising facility: initialise the service, load and show full-screen (interstitial)
// placements, with the callbacks a game handles. A provider does the work; the runtime's
// AdsService hands the calls to it and delivers its callbacks on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Reflect/FieldVisitor.h"
#include "Engine/Runtime.h"

namespace Engine {

/// Why the service could not start.
enum class AdsInitializationError { InvalidArgument, Unavailable, InternalError };
/// Why a placement could not be loaded.
enum class AdsLoadError { NotInitialized, InvalidPlacement, NoFill, Unavailable, InternalError };
/// Why a placement could not be shown.
enum class AdsShowError { NotInitialized, NotReady, AlreadyShowing, InvalidPlacement, Unavailable, InternalError };
/// How a shown advert ended.
enum class AdsShowCompletion { Completed, Skipped };

template <>
struct EnumTraits<AdsInitializationError> {
  static constexpr EnumMember Members[] = {{"InvalidArgument", 0}, {"Unavailable", 1}, {"InternalError", 2}};
};
template <>
struct EnumTraits<AdsLoadError> {
  static constexpr EnumMember Members[] = {
      {"NotInitialized", 0}, {"InvalidPlacement", 1}, {"NoFill", 2}, {"Unavailable", 3}, {"InternalError", 4}};
};
template <>
struct EnumTraits<AdsShowError> {
  static constexpr EnumMember Members[] = {{"NotInitialized", 0},   {"NotReady", 1},    {"AlreadyShowing", 2},
                                           {"InvalidPlacement", 3}, {"Unavailable", 4}, {"InternalError", 5}};
};
template <>
struct EnumTraits<AdsShowCompletion> {
  static constexpr EnumMember Members[] = {{"Completed", 0}, {"Skipped", 1}};
};

/// The member's name as data files spell it ("NotReady"); "Unknown" for a value not listed.
template <class E>
std::string_view AdsEnumName(E value) {
  for (const EnumMember& member : EnumTraits<E>::Members) {
    if (member.Value == static_cast<std::int32_t>(value)) return member.Name;
  }
  return "Unknown";
}

/// Told once how initialisation ended: exactly one of the two.
class IAdsInitializationListener {
 public:
  virtual ~IAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;
};

/// Told once how a load ended: exactly one of the two.
class IAdsLoadListener {
 public:
  virtual ~IAdsLoadListener() = default;
  virtual void OnAdLoaded(const std::string& placementId) = 0;
  virtual void OnAdFailedToLoad(const std::string& placementId, AdsLoadError error, const std::string& message) = 0;
};

/// Told how a show went: a failure alone, or a start, any clicks and then a completion.
class IAdsShowListener {
 public:
  virtual ~IAdsShowListener() = default;
  virtual void OnShowFailure(const std::string& placementId, AdsShowError error, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placementId) = 0;
  virtual void OnShowClick(const std::string& placementId) = 0;
  virtual void OnShowComplete(const std::string& placementId, AdsShowCompletion completion) = 0;
};

class AdsService;

/// An advertising service. The calls return at once; every outcome reaches its listener later,
/// through Post, never inside the call. Listeners are shared: a provider keeps each until its
/// callbacks are delivered, so a listener outlives the scene that made it when a scene load
/// comes in between (as it does when a level is left through an advert). A null listener is
/// allowed and simply not told.
class AdsProvider {
 public:
  virtual ~AdsProvider() = default;
  /// Short name for logs and settings ("Local", "Unavailable").
  virtual std::string_view Name() const = 0;
  /// Starts the service for `gameId`, asking for test adverts when `testMode`; later exactly one
  /// initialisation callback. Initialising again is allowed and answered again.
  virtual void Initialize(const std::string& gameId, bool testMode,
                          std::shared_ptr<IAdsInitializationListener> listener) = 0;
  /// Fetches an advert for `placementId`; later a loaded or a failed-to-load callback.
  virtual void Load(const std::string& placementId, std::shared_ptr<IAdsLoadListener> listener) = 0;
  /// Shows the advert loaded for `placementId`; later a failure, or a start, any clicks and a
  /// completion.
  virtual void Show(const std::string& placementId, std::shared_ptr<IAdsShowListener> listener) = 0;
  /// Once a frame at its start, before the callbacks are delivered: timers, what is on screen.
  virtual void Update(const Time& /*time*/) {}

 protected:
  /// Queues `callback` for delivery at the start of a frame; one made without a service (a
  /// provider not installed) is dropped.
  void Post(std::function<void()> callback) const;
  /// The runtime of the service it is installed in; nullptr before that.
  Runtime* GetRuntime() const;

 private:
  friend class AdsService;
  AdsService* _Service = nullptr;
};

/// The runtime's advertising facility, stepped as one of its systems. Until a provider is set
/// it has an UnavailableAds provider that fails every call with "no advertising provider is
/// set", so a build without adverts runs on with one line a call.
///
/// Callbacks are delivered on the main thread at the start of a frame, after input and the UI
/// have been read; those posted while delivering wait for the next frame.
class AdsService final : public System {
 public:
  explicit AdsService(Runtime& runtime);
  ~AdsService() override;

  /// Installs `provider`; nullptr installs the default UnavailableAds. Callbacks the old one has
  /// posted are still delivered; what it had in flight and not posted is dropped.
  void SetProvider(std::unique_ptr<AdsProvider> provider);
  AdsProvider& Provider() const { return *_Provider; }

  // The provider's calls, handed on as they are (see AdsProvider).
  void Initialize(const std::string& gameId, bool testMode, std::shared_ptr<IAdsInitializationListener> listener);
  void Load(const std::string& placementId, std::shared_ptr<IAdsLoadListener> listener);
  void Show(const std::string& placementId, std::shared_ptr<IAdsShowListener> listener);

  /// Callbacks queued and not yet delivered.
  std::size_t PendingCallbacks() const { return _Pending.size(); }

  /// Updates the provider, then delivers the callbacks queued before this frame's delivery.
  void BeginFrame(const Time& time) override;

  Runtime& GetRuntime() const { return _Runtime; }

 private:
  friend class AdsProvider;
  void Post(std::function<void()> callback);

  Runtime& _Runtime;
  std::unique_ptr<AdsProvider> _Provider;
  std::vector<std::function<void()>> _Pending;
};

}  // namespace Engine
