#pragma once
// Box-shaped car bodies denser than the engine's generator makes them, for the deformation
// benchmarks.

#include <memory>

#include <glm/vec3.hpp>

#include "Engine/Render/Mesh.h"

namespace TorvanBench {

/// m, the benchmark car's body.
inline const glm::vec3 BodySize{1.8f, 1.4f, 4.2f};

/// A closed box of `size` centred on the origin, each face a grid of `cells` × `cells` squares
/// with its own (cells + 1)² vertices, wound outwards, normals computed: 6 (cells + 1)² vertices.
std::unique_ptr<Engine::Mesh> MakeDenseBox(int cells, const glm::vec3& size = BodySize);

}  // namespace TorvanBench
