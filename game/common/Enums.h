#pragma once
// Enumerations shared across the game, with their data-file names.

#include <cstdint>

#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

/// Unit system for speeds shown to the player.
enum class MeasurementSystem : std::int32_t { KM = 0, Mile = 1 };

/// Which axle drives; kept for data compatibility, driven wheels are chosen per wheel.
enum class DriveType : std::int32_t { FWD = 0, RWD = 1, AWD = 2 };

/// A local axis.
enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

}  // namespace Torvan

template <>
struct Engine::EnumTraits<Torvan::MeasurementSystem> {
  static constexpr Engine::EnumMember Members[] = {{"KM", 0}, {"Mile", 1}};
};

template <>
struct Engine::EnumTraits<Torvan::DriveType> {
  static constexpr Engine::EnumMember Members[] = {{"FWD", 0}, {"RWD", 1}, {"AWD", 2}};
};

template <>
struct Engine::EnumTraits<Torvan::Axis> {
  static constexpr Engine::EnumMember Members[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
};
