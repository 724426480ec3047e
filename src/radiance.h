// The radiance cube maps: a sky cube and six cosine-power filtered levels.
#pragma once

#include "src/cubemap/cube_surface.h"
#include "src/output_set.h"

#include <array>
#include <string>

// When clampMax is not below 0, clamps red, green and blue of every face to
// [0, clampMax]; alpha is kept. Otherwise leaves the cube as it is.
void ClampCubeFaces(float clampMax, nvtt2::CubeSurface& cube);

// Writes outFile, a cube map of edge `size` with seven levels, from the cube
// map inFile: level 0 is the sky at edge `size`, level i (edges halved,
// rounding down) the sky filtered with cosine power 10^(6 - i). All levels are
// made from the one level of inFile whose edge is the smallest of at least
// `size` (level 0 of inFile when none is); level 0 is that level itself when
// its edge is `size`, else that level filtered to `size` with power 10^6, so
// the file always matches its header. Colours are first clamped by
// ClampCubeFaces(clampMax). Every face level is also written as a debug file
// into debugDir, unless it is empty. BC6 when `compress`, else 16-bit float RGBA. Returns the
// luminance of the mean colour of face z_pos of level 6. outFile and each
// debug file are staged in `outputs`, which the caller commits.
//
// With a twin, two calls make two radiance cubes of one base cube that differ
// only in their clamp, in one filter pass: the first call (twin not yet
// filtered) also makes the twin's levels, from the same source level with
// twin->clampMax, and the second call (the same inFile and size, clampMax the
// twin's) writes those levels instead of filtering. Each call prints and
// writes what it does alone; the second one's filter timers show only the
// hand-over.
constexpr int kRadianceLevels = 7;  // of each radiance cube
struct RadianceTwin {
  float clampMax = -1.0f;
  bool filtered = false;
  std::array<nvtt2::CubeSurface, kRadianceLevels> levels;
};
float GenerateRadiance(std::string debugDir, const std::string& inFile, const std::string& outFile, int size,
                       bool compress, float clampMax, OutputSet& outputs, RadianceTwin* twin = nullptr);

// The name of the debug file of face `face` (0 to 5), level `level`:
// "radiance_x_pos_face_0_mm_0.dds" and so on.
std::string DebugFaceName(int face, int level);
