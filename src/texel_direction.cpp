#include "src/texel_direction.h"

#include "Lib/Core/exc_util.h"

CVec3f GetTexelDirection(int face, int x, int y, int edge) {
  const float s = 2.0f / edge;
  const float u = (x + 0.5f) * s - 1.0f;
  const float v = (y + 0.5f) * s - 1.0f;
  // Written so that NaN fails too.
  LIB_ASSERT(u >= -1.0f && u <= 1.0f);
  LIB_ASSERT(v >= -1.0f && v <= 1.0f);

  CVec3f d(0.0f);
  switch (face) {
    case 0: d = CVec3f(1.0f, -v, -u); break;
    case 1: d = CVec3f(-1.0f, -v, u); break;
    case 2: d = CVec3f(u, 1.0f, v); break;
    case 3: d = CVec3f(u, -1.0f, -v); break;
    case 4: d = CVec3f(u, -v, 1.0f); break;
    case 5: d = CVec3f(-u, -v, -1.0f); break;
    default: LIB_ASSERT(false);
  }
  // For u = 0 the x_neg direction keeps y = -0, which the lat-long longitude relies on.
  return (1.0f / sqrtf(d.x * d.x + d.y * d.y + d.z * d.z)) * d;
}
