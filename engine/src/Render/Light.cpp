/*
 * Holds the settings of a light and its sky, and keeps the light registered with the render world
 * while it is enabled. Enabling applies the preset, clamps the numbers in place, logs all problems
 * in one line and then registers the light. Nothing here checks values changed afterwards until
 * the light is next enabled.
 */
#include "Engine/Render/Light.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "RenderChecks.h"

namespace Engine {

void Light::Reflect(FieldVisitor& v) {
  v.Visit("Type", Type);
  v.Visit("Color", Color);
  v.Visit("Intensity", Intensity);
  v.Visit("Range", Range);
  v.Visit("SpotAngle", SpotAngle);
  v.Visit("SkyZenith", SkyZenith);
  v.Visit("SkyHorizon", SkyHorizon);
  v.Visit("SkyGround", SkyGround);
  v.Visit("AmbientIntensity", AmbientIntensity);
  v.Visit("Preset", Preset);
}

namespace {

glm::vec3 ClampedColor(const glm::vec3& c, const std::string& field, std::string& issues) {
  // The suffix lets a message name the exact channel, such as SkyZenith.g. A braced list is
  // evaluated left to right, so problems are listed in r, g, b order.
  return {RenderChecks::Clamped(c.r, 0.0f, 1.0f, (field + ".r").c_str(), issues),
          RenderChecks::Clamped(c.g, 0.0f, 1.0f, (field + ".g").c_str(), issues),
          RenderChecks::Clamped(c.b, 0.0f, 1.0f, (field + ".b").c_str(), issues)};
}

}  // namespace

void Light::ApplyPreset() {
  // Any other preset leaves the fields as they were set. Night overwrites the ones below, while
  // Type, Range and SpotAngle keep their values.
  if (Preset != LightPreset::Night) return;
  Color = {0.55f, 0.65f, 1.0f};
  Intensity = 0.12f;
  SkyZenith = {0.005f, 0.008f, 0.02f};
  SkyHorizon = {0.02f, 0.025f, 0.045f};
  SkyGround = {0.01f, 0.01f, 0.012f};
  AmbientIntensity = 0.5f;
}

void Light::OnEnable() {
  // Must come before the clamps, so that the preset's values pass through the same limits.
  ApplyPreset();
  std::string issues;
  Color = ClampedColor(Color, "Color", issues);
  SkyZenith = ClampedColor(SkyZenith, "SkyZenith", issues);
  SkyHorizon = ClampedColor(SkyHorizon, "SkyHorizon", issues);
  SkyGround = ClampedColor(SkyGround, "SkyGround", issues);
  AmbientIntensity = RenderChecks::Clamped(AmbientIntensity, 0.0f, 1e6f, "AmbientIntensity", issues);
  Intensity = RenderChecks::Clamped(Intensity, 0.0f, 1e6f, "Intensity", issues);
  Range = RenderChecks::Clamped(Range, 0.01f, 1e6f, "Range", issues);
  SpotAngle = RenderChecks::Clamped(SpotAngle, 1.0f, 179.0f, "SpotAngle", issues);
  if (!issues.empty()) Log::Error("Light on \"{}\": {}", GetSceneObject().Name, issues);
  GetScene().GetRuntime().Render().AddLight(*this);
}

void Light::OnDisable() { GetScene().GetRuntime().Render().RemoveLight(*this); }

}  // namespace Engine
