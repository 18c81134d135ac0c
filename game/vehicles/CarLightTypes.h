#pragma once
// The lamp sets of a vehicle and the turn-signal states, with their data-file names.

#include <cstdint>

#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

/// Which set of a vehicle's lighting a lamp joins.
enum class CarLightType : std::int32_t { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };

/// The selected turn signal; Alarm is both sides together (hazard lights).
enum class TurnsStates : std::int32_t { Off = 0, Left = 1, Right = 2, Alarm = 3 };

}  // namespace Torvan

template <>
struct Engine::EnumTraits<Torvan::CarLightType> {
  static constexpr Engine::EnumMember Members[] = {
      {"Main", 0}, {"Brake", 1}, {"TurnLeft", 2}, {"TurnRight", 3}, {"Reverse", 4}};
};

template <>
struct Engine::EnumTraits<Torvan::TurnsStates> {
  static constexpr Engine::EnumMember Members[] = {{"Off", 0}, {"Left", 1}, {"Right", 2}, {"Alarm", 3}};
};
