#pragma once
// A physics layer number that authored data can hold and code can use as an int.

#include <cstdint>

#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

struct Layer {
  /// Physics layer number, 0..31 (checked where it is applied).
  std::int32_t value = 0;

  constexpr operator std::int32_t() const { return value; }

  void Reflect(Engine::FieldVisitor& v) { v.Visit("value", value); }
};

}  // namespace Torvan
