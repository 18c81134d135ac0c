#pragma once
// Layer-mask tests.

#include <cstdint>

namespace Torvan::MaskExtentions {

/// True when bit `layer` of the 32-bit `mask` is set. The shift count is taken modulo 32, so
/// layer 33 tests bit 1 and layer -1 tests bit 31.
constexpr bool LayerInMask(std::int32_t mask, std::int32_t layer) {
  const auto bits = static_cast<std::uint32_t>(mask);
  const auto shift = static_cast<std::uint32_t>(layer) & 31u;
  return ((bits >> shift) & 1u) != 0;
}

}  // namespace Torvan::MaskExtentions
