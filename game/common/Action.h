#pragma once
// Multicast callback used for every game event.

#include "Engine/Core/Event.h"

namespace Torvan {

/// Subscribers run in subscription order; a subscription tied to an owner ends with it. Raised
/// through ActionExtentions::SafeInvoke.
template <class... Args>
using Action = Engine::Event<Args...>;

}  // namespace Torvan
