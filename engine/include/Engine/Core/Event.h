#pragma once
// Multicast callback: game events and widget listeners.

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Handle.h"
#include "Engine/Scene/Object.h"

namespace Engine {

/// Subscribers are called in subscription order. A subscription may be tied to an owner: once
/// the owner has been destroyed it is skipped and dropped, so a subscriber that forgets to
/// unsubscribe is never called after it died.
///
/// During Invoke, subscribers added join from the next Invoke on, and subscribers removed that
/// have not been reached yet are not called. Main thread only.
template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;
  using SubscriptionId = std::uint64_t;

  /// Subscribes `callback`; returns its id (> 0) for Remove. An empty callback is refused with
  /// an error line and gives 0.
  SubscriptionId Add(Callback callback) { return Subscribe(nullptr, std::move(callback)); }
  /// As Add, but the subscription ends by itself when `owner` is destroyed.
  SubscriptionId Add(const Object& owner, Callback callback) {
    return Subscribe(&owner, std::move(callback));
  }

  /// Ends a subscription; unknown ids, 0 and ids already removed are ignored.
  void Remove(SubscriptionId id) {
    for (auto it = _Entries.begin(); it != _Entries.end(); ++it) {
      if (it->Id != id) continue;
      if (_Invoking > 0) {
        it->Removed = true;  // the entry may be running: erase once the call is over
      } else {
        _Entries.erase(it);
      }
      return;
    }
  }

  /// True when some subscription is live (not removed, and its owner, if any, still alive).
  bool HasSubscribers() const {
    for (const Entry& e : _Entries) {
      if (IsLive(e)) return true;
    }
    return false;
  }

  /// Calls every live subscriber with `args`; with no subscribers it does nothing.
  void Invoke(Args... args) {
    ++_Invoking;
    const std::size_t count = _Entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      Entry& e = _Entries[i];  // a deque keeps references valid while subscribers are appended
      if (!IsLive(e)) {
        e.Removed = true;
        continue;
      }
      e.Fn(args...);
    }
    if (--_Invoking == 0) Compact();
  }

 private:
  struct Entry {
    SubscriptionId Id = 0;
    Callback Fn;
    Handle<Object> Owner;
    bool Bound = false;
    bool Removed = false;
  };

  static bool IsLive(const Entry& e) { return !e.Removed && (!e.Bound || e.Owner); }

  SubscriptionId Subscribe(const Object* owner, Callback callback) {
    if (!callback) {
      Log::Error("Event: an empty callback cannot subscribe");
      return 0;
    }
    Entry e;
    e.Id = _NextId++;
    e.Fn = std::move(callback);
    e.Bound = owner != nullptr;
    if (owner) e.Owner.Reset(const_cast<Object*>(owner));  // the handle only watches it
    _Entries.push_back(std::move(e));
    return _Entries.back().Id;
  }

  void Compact() {
    std::erase_if(_Entries, [](const Entry& e) { return !IsLive(e); });
  }

  std::deque<Entry> _Entries;
  SubscriptionId _NextId = 1;
  int _Invoking = 0;
};

}  // namespace Engine
