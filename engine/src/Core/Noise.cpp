#include "Engine/Core/Noise.h"

#include <array>
#include <cmath>

#include "Engine/Core/Log.h"

namespace Engine {

namespace {

// The widely published reference permutation; fixed so noise-driven content never changes.
constexpr std::array<unsigned char, 256> Permutation = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

int Hash(int i) { return Permutation[static_cast<unsigned>(i) & 255u]; }

// Quintic fade: zero first and second derivative at the lattice, so cells join smoothly.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Eight unit directions; with unit gradients the 2D sum stays within +-sqrt(0.5). Each is
// Scale × (X·x + Y·y) with X, Y in {-1, 0, 1}, so a table lookup rounds exactly as the sum would.
struct GradientDirection {
  float X, Y, Scale;
};
constexpr float D = 0.70710678f;
constexpr std::array<GradientDirection, 8> Gradients = {{
    {1, 0, 1}, {-1, 0, 1}, {0, 1, 1}, {0, -1, 1}, {1, 1, D}, {-1, 1, D}, {1, -1, D}, {-1, -1, D},
}};

float Gradient(int hash, float x, float y) {
  const GradientDirection& g = Gradients[static_cast<unsigned>(hash) & 7u];
  return g.Scale * (g.X * x + g.Y * y);
}

// Within this the lattice cell comes straight from an int; beyond it, via double so huge inputs
// never overflow one.
constexpr float IntCellLimit = 1 << 30;

// Lattice cell index wrapped to the 256 period.
int WrappedCell(float floored) {
  if (std::abs(floored) < IntCellLimit) return static_cast<int>(floored) & 255;
  const double f = floored;
  return static_cast<int>(f - 256.0 * std::floor(f / 256.0)) & 255;
}

// std::floor without the library call for the inputs that fit an int.
float Floor(float x) {
  if (!(std::abs(x) < IntCellLimit)) return std::floor(x);
  const float truncated = static_cast<float>(static_cast<int>(x));
  return truncated > x ? truncated - 1.0f : truncated;
}

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    Log::Error("PerlinNoise: coordinates must be finite, got ({}, {}); returning 0.5", x, y);
    return 0.5f;
  }
  const float fx = Floor(x);
  const float fy = Floor(y);
  const int xi = WrappedCell(fx);
  const int yi = WrappedCell(fy);
  const float dx = x - fx;
  const float dy = y - fy;

  const int a = Hash(xi) + yi;
  const int b = Hash(xi + 1) + yi;
  const float n00 = Gradient(Hash(a), dx, dy);
  const float n10 = Gradient(Hash(b), dx - 1.0f, dy);
  const float n01 = Gradient(Hash(a + 1), dx, dy - 1.0f);
  const float n11 = Gradient(Hash(b + 1), dx - 1.0f, dy - 1.0f);

  const float u = Fade(dx);
  const float v = Fade(dy);
  const float n = Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
  return 0.5f + n * 0.70710678f;
}

}  // namespace Engine
