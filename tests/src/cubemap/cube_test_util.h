// Cubes made in memory for the cube-map tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

namespace cube_test {

// A cube whose texel (face, x, y) gets rgba(face, x, y, channel).
inline nvtt2::CubeSurface makeCube(uint32_t edge, const std::function<float(int, uint32_t, uint32_t, int)>& rgba) {
  nvtt2::CubeSurface cube;
  cube.body()->allocate(edge);
  for (int f = 0; f < 6; f++)
    for (int c = 0; c < 4; c++) {
      float* plane = cube.face(f).channel(c);
      for (uint32_t y = 0; y < edge; y++)
        for (uint32_t x = 0; x < edge; x++) plane[y * edge + x] = rgba(f, x, y, c);
    }
  return cube;
}

// High dynamic range noise: each channel log-uniform over [e^-4, e^4].
inline nvtt2::CubeSurface randomHdrCube(uint32_t edge, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> exponent(-4.0f, 4.0f);
  return makeCube(edge, [&](int, uint32_t, uint32_t, int c) { return c == 3 ? 1.0f : std::exp(exponent(random)); });
}

// A smooth sky: a horizon gradient and a bright sun lobe (values about 0.05 to 500).
inline nvtt2::CubeSurface skyCube(uint32_t edge) {
  const float sun[3] = {0.48f, 0.6f, 0.64f};
  return makeCube(edge, [&](int f, uint32_t x, uint32_t y, int c) {
    if (c == 3) return 1.0f;
    const nvtt2::Vector3 d = nvtt2::texelDirection(f, x, y, edge, nvtt2::EdgeFixup_None);
    const float s = d.x * sun[0] + d.y * sun[1] + d.z * sun[2];
    const float tint[3] = {1.0f, 0.8f, 0.6f};
    return tint[c] * (0.3f + 0.25f * d.y + 500.0f * std::exp(60.0f * (s - 1.0f)));
  });
}

// Whether two cubes have one edge and every bit of every plane alike.
inline bool sameBits(const nvtt2::CubeSurface& a, const nvtt2::CubeSurface& b) {
  if (a.edgeLength() != b.edgeLength()) return false;
  const size_t n = size_t(a.edgeLength()) * a.edgeLength();
  for (int f = 0; f < 6; f++)
    for (int c = 0; c < 4; c++)
      if (std::memcmp(a.face(f).channel(c), b.face(f).channel(c), n * sizeof(float)) != 0) return false;
  return true;
}

inline nvtt2::CubeSurface constantCube(uint32_t edge, float r, float g, float b) {
  return makeCube(edge, [=](int, uint32_t, uint32_t, int c) { return c == 0 ? r : c == 1 ? g : c == 2 ? b : 0.25f; });
}

}  // namespace cube_test
