#include "src/sun_estimate.h"

#include "src/cubemap/cube_surface.h"
#include "src/failure.h"
#include "src/texel_direction.h"

#include <nvtt/dds_reader.h>

#include <cmath>
#include <cstddef>
#include <iostream>
#include <sstream>

float Luminance(float red, float green, float blue) { return (red * 0.299f + green * 0.587f) + blue * 0.144f; }

namespace {

// Levels of a DDS file from its header alone; 0 when it cannot be read.
int LevelCount(const std::string& file) {
  nvtt::DdsFile dds;
  return dds.open(file.c_str()) ? static_cast<int>(dds.levelCount()) : 0;
}

}  // namespace

CVec3f EstimateSun(const std::string& file, int mip, CVec3f& colour) {
  // A sky of a few texels per edge has fewer levels than asked for: every
  // sky size must give an estimate.
  const int levels = LevelCount(file);
  if (levels > 0 && mip >= levels) mip = levels - 1;
  nvtt2::CubeSurface cube;
  if (!cube.load(file.c_str(), mip)) {
    // The empty cube scans nothing; the direction of its edge 0 fails below.
    std::cout << "failed to load " << file << std::endl;
  }
  const int e = cube.edgeLength();

  float best = 0.0f;
  bool colourless = false;
  int bestFace = 0, bestX = 0, bestY = 0;
  const nvtt2::CubeSurface& faces = cube;  // read only: no copy of shared planes
  for (int f = 0; f < (e > 0 ? 6 : 0); ++f) {
    const float* r = faces.face(f).channel(0);
    const float* g = faces.face(f).channel(1);
    const float* b = faces.face(f).channel(2);
    for (int y = 0; y < e; ++y) {
      for (int x = 0; x < e; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * e + x;
        const float l = Luminance(r[i], g[i], b[i]);
        // Strictly greater: ties keep the first texel, NaN never wins.
        if (l > best) {
          best = l;
          const float k = 1.0f / l;
          // A luminance whose inverse overflows has no colour to scale up.
          colourless = !std::isfinite(k);
          colour = colourless ? CVec3f(0.0f) : CVec3f(k * r[i], k * g[i], k * b[i]);
          bestFace = f;
          bestX = x;
          bestY = y;
        }
      }
    }
  }
  if (colourless) {
    std::ostringstream brightest;  // in the stream's own float format, as the report's lines
    brightest << best;
    Warn("the sky is too dark for a sun colour (brightest luminance " + brightest.str() +
         "); the colour is reported as 0 0 0");
  }
  return GetTexelDirection(bestFace, bestX, bestY, e);
}
