#pragma once
// Where a component type's fixed step runs among the others.

#include <cstdint>

namespace Engine {

/// Every component of an earlier phase runs OnPhysicsStep before any component of a later one;
/// within a phase they run in creation order. The engine names phases only by position: the game
/// decides what runs in each. Types registered without a phase, and unregistered ones, are
/// Default, after every numbered phase and before the physics world steps.
enum class StepPhase : std::uint8_t { First, Second, Third, Fourth, Fifth, Default };

}  // namespace Engine
