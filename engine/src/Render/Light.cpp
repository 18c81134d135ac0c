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
}

void Light::OnEnable() {
  std::string issues;
  Color.r = RenderChecks::Clamped(Color.r, 0.0f, 1.0f, "Color.r", issues);
  Color.g = RenderChecks::Clamped(Color.g, 0.0f, 1.0f, "Color.g", issues);
  Color.b = RenderChecks::Clamped(Color.b, 0.0f, 1.0f, "Color.b", issues);
  Intensity = RenderChecks::Clamped(Intensity, 0.0f, 1e6f, "Intensity", issues);
  Range = RenderChecks::Clamped(Range, 0.01f, 1e6f, "Range", issues);
  SpotAngle = RenderChecks::Clamped(SpotAngle, 1.0f, 179.0f, "SpotAngle", issues);
  if (!issues.empty()) Log::Error("Light on \"{}\": {}", GetSceneObject().Name, issues);
  GetScene().GetRuntime().Render().AddLight(*this);
}

void Light::OnDisable() { GetScene().GetRuntime().Render().RemoveLight(*this); }

}  // namespace Engine
