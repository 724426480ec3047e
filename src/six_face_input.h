// Six-face input: six RGBE images read as the faces of the cube.
#pragma once

#include "Lib/Core/exc_util.h"
#include "src/cube_image_data.h"

#include <cstddef>
#include <string>
#include <vector>

// Reads dir + files[i] as face i (face order), checks that every face is
// square, three-channel and of one edge, mirrors it vertically when flips[i]
// is set, widens it to RGBA (alpha 1) and turns it by the face's quarter turns.
void GetCubeImageData(const std::string& dir, const std::vector<std::string>& files, const std::vector<bool>& flips,
                      CubeImageData& data);

// Turns a square face of edge x edge texels of Channels values in place by
// quarterTurns quarter turns (any integer; taken modulo 4).
template <class T, int Channels, class Allocator>
void Rotate(std::vector<T, Allocator>& face, int edge, int quarterTurns) {
  int k = quarterTurns % 4;
  if (k < 0) k += 4;
  if (k == 0) return;

  const std::size_t n = static_cast<std::size_t>(edge);
  std::vector<T, Allocator> turned(face.size());
  auto moveTexel = [&](std::size_t to, std::size_t from) {
    for (int c = 0; c < Channels; ++c) turned[to * Channels + c] = face[from * Channels + c];
  };
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      const std::size_t to = r * n + c;
      switch (k) {
        case 1: moveTexel(to, (n - 1 - c) * n + r); break;
        case 2: moveTexel(to, n * n - 1 - to); break;
        case 3: moveTexel(to, c * n + (n - 1 - r)); break;
        default: LIB_ASSERT(false);
      }
    }
  }
  face.swap(turned);
}
