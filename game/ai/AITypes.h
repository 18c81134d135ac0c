#pragma once
// Registration of the computer drivers' components and configuration assets.

namespace Torvan {

/// Registers the paths, boost zones, drivers (stepping in StepPhases::Drivers) and the
/// configuration assets.
void RegisterAITypes();

}  // namespace Torvan
