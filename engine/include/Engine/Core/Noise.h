#pragma once
// Smooth deterministic 2D noise for terrain bumps, wind gusts and camera shake.

namespace Engine {

/// Classic 2D gradient noise mapped to [0, 1]; 0.5 on integer lattice points, repeats every
/// 256 units on both axes, continuous with continuous first derivatives.
/// Non-finite input logs an error and gives 0.5.
float PerlinNoise(float x, float y);

}  // namespace Engine
