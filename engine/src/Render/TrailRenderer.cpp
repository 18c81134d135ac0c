/*
 * Keeps a fading ribbon of the positions an object has passed. OnEnable clamps the settings and
 * sizes two parallel rings: the points in _Ring and their birth times in _Births, read from
 * _FirstBirth. OnUpdate drops expired points, lays a new one and shades the rest by age, then
 * OnAfterUpdate submits the ring for drawing. A change to one ring has to be matched in the other.
 */
#include "Engine/Render/TrailRenderer.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "RenderChecks.h"

namespace Engine {

namespace {

constexpr std::int32_t PointLimit = 100000;

}  // namespace

void TrailRenderer::Reflect(FieldVisitor& v) {
  Component::Reflect(v);
  v.Visit("Time", Time);
  v.Visit("MinVertexDistance", MinVertexDistance);
  v.Visit("WidthStart", WidthStart);
  v.Visit("WidthEnd", WidthEnd);
  v.Visit("ColorStart", ColorStart);
  v.Visit("ColorEnd", ColorEnd);
  v.Visit("Emitting", Emitting);
  v.Visit("MaxPoints", MaxPoints);
  v.Visit("Normal", Normal);
  v.Visit("TileLength", TileLength);
  v.Visit("Material", Material);
}

std::string TrailRenderer::ClampSettings() {
  std::string issues;
  // Shade divides a point's age by Time, so the lower bound keeps that divisor above zero.
  Time = RenderChecks::Clamped(Time, 0.01f, 1e5f, "Time", issues);
  MinVertexDistance = RenderChecks::Clamped(MinVertexDistance, 0.001f, 1e4f, "MinVertexDistance", issues);
  WidthStart = RenderChecks::Clamped(WidthStart, 0.0f, 1e4f, "WidthStart", issues);
  WidthEnd = RenderChecks::Clamped(WidthEnd, 0.0f, 1e4f, "WidthEnd", issues);
  RenderColorChecks::ClampColor(ColorStart, "ColorStart", issues);
  RenderColorChecks::ClampColor(ColorEnd, "ColorEnd", issues);
  // Reserve sizes _Births from this and the index arithmetic takes remainders by that size, so it
  // must stay above zero.
  MaxPoints = RenderChecks::Clamped(MaxPoints, 2, PointLimit, "MaxPoints", issues);
  if (!IsFinite(Normal)) {
    Normal = glm::vec3(0);
    issues += issues.empty() ? "Normal not finite, set to 0" : "; Normal not finite, set to 0";
  }
  TileLength = RenderChecks::Clamped(TileLength, 0.0f, 1e4f, "TileLength", issues);
  return issues;
}

void TrailRenderer::OnEnable() {
  const std::string issues = ClampSettings();
  if (!issues.empty()) Log::Error("TrailRenderer on \"{}\": {}", GetSceneObject().Name, issues);
  Reserve();
}

void TrailRenderer::Reserve() {
  const auto capacity = static_cast<std::size_t>(MaxPoints);
  if (_Ring.Capacity() == capacity && _Births.size() == capacity) return;
  // The newest points that fit are kept, with their birth times.
  std::vector<float> births(capacity);
  const std::size_t kept = std::min(_Ring.Size(), capacity);
  const std::size_t skipped = _Ring.Size() - kept;
  // With 5 points and a new capacity of 3, skipped is 2: the births of points 2 to 4 move to the
  // front and _FirstBirth goes back to 0.
  for (std::size_t i = 0; i < kept; ++i) births[i] = _Births[(_FirstBirth + skipped + i) % _Births.size()];
  _Ring.Reserve(capacity);
  _Births = std::move(births);
  _FirstBirth = 0;
}

// Game time follows the time scale, so at a scale of 0 the points stop ageing.
float TrailRenderer::Now() const { return GetScene().GetRuntime().GetTime().GameTime; }

float TrailRenderer::PointAge(std::size_t i) const {
  return Now() - _Births[(_FirstBirth + i) % _Births.size()];
}

void TrailRenderer::Clear() {
  _Ring.Clear();
  _FirstBirth = 0;
}

void TrailRenderer::DropExpired(float now) {
  // Points are laid in time order, so the first one still young enough ends the search.
  while (!_Ring.Empty() && now - _Births[_FirstBirth] >= Time) {
    _Ring.PopOldest();
    _FirstBirth = (_FirstBirth + 1) % _Births.size();
  }
}

void TrailRenderer::LayPoint(float now) {
  const glm::vec3 position = GetTransform().Position();
  if (!IsFinite(position)) return;
  if (!_Ring.Empty() && glm::distance(_Ring.Newest().Position, position) < MinVertexDistance) return;
  // On a full ring the new point takes the oldest one's slot, and the next oldest becomes the first.
  _Births[(_FirstBirth + _Ring.Size()) % _Births.size()] = now;
  // With 4 slots full and _FirstBirth at 1, the write above lands on (1 + 4) % 4 = 1, and the
  // first index moves on to 2.
  if (_Ring.Size() == _Ring.Capacity()) _FirstBirth = (_FirstBirth + 1) % _Births.size();
  _Ring.Push({position, WidthStart, ColorStart});
}

void TrailRenderer::Shade(float now) {
  for (std::size_t i = 0; i < _Ring.Size(); ++i) {
    const float t = std::clamp((now - _Births[(_FirstBirth + i) % _Births.size()]) / Time, 0.0f, 1.0f);
    RibbonPoint& point = _Ring[i];
    // With WidthStart 1, WidthEnd 0 and Time 2, a point aged 0.5 has t = 0.25 and width 0.75.
    point.Width = WidthStart + (WidthEnd - WidthStart) * t;
    point.Color = ColorStart + (ColorEnd - ColorStart) * t;
  }
}

void TrailRenderer::OnUpdate() {
  const float now = Now();
  DropExpired(now);
  // Points already laid go on ageing while Emitting is off, so the trail runs out by itself.
  if (Emitting) LayPoint(now);
  Shade(now);
}

void TrailRenderer::OnAfterUpdate() {
  GetScene().GetRuntime().Render().SubmitRibbon(_Ring, Material.Get(), TileLength, Normal);
}

}  // namespace Engine
