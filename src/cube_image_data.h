// The six faces of the input sky, handed from the input step to the DDS writers.
#pragma once

#include <array>
#include <vector>

// Face order everywhere: x_pos, x_neg, y_pos, y_neg, z_pos, z_neg.
inline constexpr std::array<const char*, 6> kFaceNames = {"x_pos", "x_neg", "y_pos", "y_neg", "z_pos", "z_neg"};

struct CubeImageData {
  // Each face: edgeLen x edgeLen texels of R, G, B, A floats, row 0 first.
  std::array<std::vector<float>, 6> faces;
  int edgeLen = -1;  // -1 until the first face is set
};
