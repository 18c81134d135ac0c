#pragma once
// Kinds of vehicle; kept for data compatibility, nothing branches on it.

#include <cstdint>

#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

enum class VehicleType : std::int32_t { None = 0, Car = 1, CarWithTrailer = 2, Truck = 3, Trailer = 4, TruckWithTrailer = 5 };

}  // namespace Torvan

template <>
struct Engine::EnumTraits<Torvan::VehicleType> {
  static constexpr Engine::EnumMember Members[] = {{"None", 0},  {"Car", 1},     {"CarWithTrailer", 2},
                                                   {"Truck", 3}, {"Trailer", 4}, {"TruckWithTrailer", 5}};
};
