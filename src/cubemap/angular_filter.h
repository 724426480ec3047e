// The angular filter of a cube map: a cone filter whose weight is tabulated
// over the cosine of the angle to the filter direction. Only the per-texel
// pieces exist; nothing builds a whole filtered cube from them.
//
// Each result texel with direction d is the weighted mean of the source
//   colour(d) = sum_t w(t) rgb(t) / sum_t w(t),
//   w(t) = filterTable[k] * solidAngle(t),  k = floor((tableSize - 1) * clamp(d.t, 0, 1)),
// over the source texels t strictly inside the cone d.t > cos(coneAngle).
// The scan ends a row at its first miss after a hit: a cone narrower than
// 90 degrees crosses a row of a face in one run. Unlike the cosine-power scan
// it does not end a face at its first row without hit. A cone whose weights
// sum to 0 yields the colour of the source texel under d.
#pragma once

#include <cstdint>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

namespace nvtt2 {

// What the texel tasks of one angular filtering share.
struct AngularFilterContext {
  const CubeSurface::Private* inputCube;  // with its texel table
  CubeSurface::Private* outputCube;       // allocated; its faces not shared, as tasks write them in parallel
  float coneAngle;
  const float* filterTable;
  uint32_t tableSize;
  EdgeFixup fixupMethod;
};

// The filtered colour for one unit direction. The source must have its texel
// table; a null filterTable or a tableSize of 0 fails an assertion.
Vector3 applyAngularFilter(const CubeSurface::Private& source, const Vector3& dir, float coneAngle,
                           const float* filterTable, uint32_t tableSize);

// Writes red, green and blue of one texel of the result: with e its edge,
// texelId runs face by face (e * e texels each), row by row within a face.
void ApplyAngularFilterTask(const AngularFilterContext& context, int texelId);

}  // namespace nvtt2
