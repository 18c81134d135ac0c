#pragma once
// GLSL 3.30 sources of the renderer's programs.

#include <string>

namespace EngineBackends::Shaders {

// Meshes: sun with shadow map, point and spot lights, sky reflection, fog.
std::string LitVertex();
std::string LitFragment();
// Depth only, for the sun's shadow map.
std::string DepthVertex();
std::string DepthFragment();
// A full-screen gradient sky with the sun.
std::string SkyVertex();
std::string SkyFragment();
// Particles, trails and 3D text: unlit, blended, fogged.
std::string EffectsVertex();
std::string EffectsFragment();
// Instanced particles, drawn with EffectsFragment.
std::string ParticlesVertex();

}  // namespace EngineBackends::Shaders
