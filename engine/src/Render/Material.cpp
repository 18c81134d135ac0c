/*
 * Reflects a surface's settings and, on load, brings its numbers into range in place, logging all
 * problems in one line.
 */
#include "Engine/Render/Material.h"

#include <string>

#include "Engine/Core/Log.h"
#include "RenderChecks.h"

namespace Engine {

using RenderChecks::Clamped;

void Material::Reflect(FieldVisitor& v) {
  v.Visit("Color", Color);
  v.Visit("Emission", Emission);
  v.Visit("Metallic", Metallic);
  v.Visit("Smoothness", Smoothness);
  v.Visit("Blend", Blend);
  v.Visit("Texture", Texture);
  v.Visit("GroundPattern", GroundPattern);
}

void Material::OnLoaded() {
  std::string issues;
  // The names are indexed together with the channels, so their order must stay r, g, b, a.
  static const char* const colorFields[] = {"Color.r", "Color.g", "Color.b", "Color.a"};
  static const char* const emissionFields[] = {"Emission.r", "Emission.g", "Emission.b", "Emission.a"};
  for (int i = 0; i < 4; ++i) {
    Color[i] = Clamped(Color[i], 0.0f, 1.0f, colorFields[i], issues);
    // Emission may go far above 1, unlike Color, so a surface can glow brighter than full white.
    Emission[i] = Clamped(Emission[i], 0.0f, 1e6f, emissionFields[i], issues);
  }
  Metallic = Clamped(Metallic, 0.0f, 1.0f, "Metallic", issues);
  Smoothness = Clamped(Smoothness, 0.0f, 1.0f, "Smoothness", issues);
  if (!issues.empty()) Log::Error("Material \"{}\": {}", Name, issues);
}

}  // namespace Engine
