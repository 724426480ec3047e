// Six-face input: six RGBE images read as the faces of the cube.
#pragma once

#include "Lib/Core/exc_util.h"
#include "src/cube_image_data.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// How the pictures of six face images are laid out (the tool's help text
// draws both). kNative: each face seen from the cube's centre, the side faces
// with +Z at the top. kDds: each face as a DDS cube map stores it, the
// picture's top row being the stored row 0, as in the tool's own skybox.dds.
enum class FaceOrientation { kNative, kDds };

// Quarter turns that bring each face of the native orientation into the cube.
inline constexpr std::array<int, 6> kNativeQuarterTurns = {1, -1, 0, 2, 1, 1};

// What GetCubeImageData does to faces of an orientation: the vertical flips
// (the reader gives a picture's bottom row first, the cube holds the stored
// top row first) and the quarter turns after them.
struct FaceLayout {
  std::vector<bool> flips;
  std::array<int, 6> quarterTurns;
};
FaceLayout FaceLayoutOf(FaceOrientation orientation);

// Reads dir + files[i] as face i (face order), checks that every face is
// square, three-channel and of one edge, mirrors it vertically when flips[i]
// is set, widens it to RGBA (alpha 1) and turns it by quarterTurns[i].
void GetCubeImageData(const std::string& dir, const std::vector<std::string>& files, const std::vector<bool>& flips,
                      CubeImageData& data, const std::array<int, 6>& quarterTurns = kNativeQuarterTurns);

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
