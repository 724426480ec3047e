// The cube-map image: six square float RGBA faces (x_pos, x_neg, y_pos, y_neg,
// z_pos, z_neg) of one edge length. A cube is a cheap handle: copies share one
// reference-counted body, whose faces are copy-on-write surfaces. Handles are
// created, copied and released on one thread (the count is a plain int).
//
// load() is safe on untrusted files: it checks every size and offset in 64
// bits against the file's length and leaves the cube unchanged on failure.
#pragma once

#include <nvtt/nvtt.h>

#include "src/cubemap/texel_table.h"

namespace nvtt2 {

using Surface = nvtt::Surface;

// Face positions in an unfolded image, in units of the edge length.
enum CubeLayout {
  CubeLayout_VerticalCross = 0,  // 3e x 4e, z_neg turned by 180 degrees
  CubeLayout_HorizontalCross = 1,  // 4e x 3e
  CubeLayout_Column = 2,  // e x 6e
  CubeLayout_Row = 3,  // 6e x e
  CubeLayout_LatitudeLongitude = 4,  // handled as the vertical cross
};

class CubeSurface {
 public:
  CubeSurface();
  CubeSurface(const CubeSurface& other);
  ~CubeSurface();
  CubeSurface& operator=(const CubeSurface& other);

  // Gives this handle a body of its own when the body is shared (the faces
  // stay shared until written, the texel table is not copied).
  void detach();

  bool isNull() const;
  int edgeLength() const;
  Surface& face(int i);
  const Surface& face(int i) const;

  // Replaces the faces by level mip of a cube map DDS file (".dds", 16/32-bit
  // float RGBA, 32-bit float R or 8-bit BGRA). False, with the cube unchanged,
  // on any failure; negative levels are refused.
  bool load(const char* fileName, int mip);

  // Cube of edge size whose texels are cosine-power weighted means of this
  // cube's texels around their directions (alpha 1). Runs the rows of each
  // face on GetThreadPool(); this cube only gains its texel table.
  CubeSurface cosinePowerFilter(unsigned size, float cosinePower, EdgeFixup fixupMethod) const;

  // Channels are 0 to 3; any other fails an assertion. The operations that
  // change faces (clamp, gamma, fold) detach the body first: copies made
  // before keep their faces.

  // Solid-angle weighted mean of one channel; 0 for an empty cube.
  float average(int channel) const;
  // Smallest and largest value; an empty cube gives FLT_MAX and -FLT_MAX.
  void range(int channel, float* minimum, float* maximum) const;
  void clamp(int channel, float low, float high);
  void toGamma(float gamma);
  void toLinear(float gamma);

  // Each texel sampled bilinearly from this cube in its direction (alpha 1).
  CubeSurface fastResample(unsigned size, EdgeFixup fixupMethod) const;

  // Cuts the faces out of an image in the given layout, or lays them into a
  // new one. An unknown layout, or an image too small to hold one face, leaves
  // the cube unchanged (fold) or gives a null surface (unfold).
  void fold(const Surface& image, CubeLayout layout);
  Surface unfold(CubeLayout layout) const;

  // Unfinished in the design: makes the texel table and returns an empty cube.
  CubeSurface irradianceFilter(unsigned size, EdgeFixup fixupMethod) const;

  struct Private;
  Private* body() const { return m; }

 private:
  Private* m;
};

}  // namespace nvtt2
