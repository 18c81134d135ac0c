#pragma once
// The one way game events are raised.

#include <utility>

#include "common/Action.h"

namespace Torvan::ActionExtentions {

/// Invokes `action` with `args` only when it has at least one live subscriber; otherwise a
/// no-op. Covers events of any arity (none, one, two arguments and more).
template <class... Args, class... Passed>
void SafeInvoke(Action<Args...>& action, Passed&&... args) {
  if (action.HasSubscribers()) action.Invoke(std::forward<Passed>(args)...);
}

}  // namespace Torvan::ActionExtentions
