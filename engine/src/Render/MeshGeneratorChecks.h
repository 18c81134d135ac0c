#pragma once
// The generators' parameter rules, shared by the free functions and the mesh assets so that
// both clamp the same way. Each clamps its arguments in place and returns the problems found
// ("" when none) for the caller to report in one line with its own context.

#include <string>

#include <glm/vec3.hpp>

#include "Engine/Render/MeshGenerators.h"

namespace Engine::MeshGeneratorChecks {

std::string Box(glm::vec3& size, int& subdivisions);
std::string Cylinder(float& radius, float& width, int& segments);
std::string CarBody(float& length, float& width, float& height, int& subdivisions);
std::string Torus(float& majorRadius, float& minorRadius, int& segments, int& sides);
std::string Panel(CarPanelSetup& setup);

}  // namespace Engine::MeshGeneratorChecks
