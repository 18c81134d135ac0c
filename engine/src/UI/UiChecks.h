#pragma once
// Field checks of the UI widgets: a bad value is replaced and noted, so each widget reports
// all its problems in one line.

#include <string>

#include <glm/vec2.hpp>

#include "Render/RenderChecks.h"

namespace Engine::UiChecks {

using RenderChecks::Clamped;

/// `value` when finite, else `fallback` with a note.
inline float Finite(float value, float fallback, const char* field, std::string& issues) {
  if (std::isfinite(value)) return value;
  issues += fmt::format("{}{} {} replaced by {}", issues.empty() ? "" : "; ", field, value, fallback);
  return fallback;
}

/// Each coordinate clamped into [lo, hi]; non-finite coordinates become lo.
inline glm::vec2 Clamped2(glm::vec2 value, float lo, float hi, const char* field, std::string& issues) {
  const std::string x = std::string(field) + ".x";
  const std::string y = std::string(field) + ".y";
  return {Clamped(value.x, lo, hi, x.c_str(), issues), Clamped(value.y, lo, hi, y.c_str(), issues)};
}

/// `value` when both coordinates are finite, else `fallback` with a note.
inline glm::vec2 Finite2(glm::vec2 value, glm::vec2 fallback, const char* field, std::string& issues) {
  if (std::isfinite(value.x) && std::isfinite(value.y)) return value;
  issues += fmt::format("{}{} ({}, {}) replaced by ({}, {})", issues.empty() ? "" : "; ", field, value.x, value.y,
                        fallback.x, fallback.y);
  return fallback;
}

}  // namespace Engine::UiChecks
