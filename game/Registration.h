#pragma once
// Makes the game's component and asset types known to data files.

#include "Engine/Scene/StepPhase.h"

namespace Torvan {

/// The game's fixed-step phases, in the order a step runs them: vehicle bodies, car controllers,
/// wheels, computer drivers, then trailers and motorbike control. Types registered without a
/// phase step after these, before the physics world.
namespace StepPhases {
inline constexpr Engine::StepPhase VehicleBody = Engine::StepPhase::First;
inline constexpr Engine::StepPhase CarControl = Engine::StepPhase::Second;
inline constexpr Engine::StepPhase Wheels = Engine::StepPhase::Third;
inline constexpr Engine::StepPhase Drivers = Engine::StepPhase::Fourth;
inline constexpr Engine::StepPhase TrailersAndBikes = Engine::StepPhase::Fifth;
}  // namespace StepPhases

/// Registers every game type with the engine's type registry; safe to call more than once.
void RegisterGameTypes();

}  // namespace Torvan
