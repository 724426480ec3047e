// The cosine-power filter as a scan of whole faces: the baseline the faster
// evaluations are tested against.
#include <cmath>

#include "src/cubemap/cosine_power_filter.h"

namespace nvtt2 {

// Each texel inside the cone weighs cos^p times its solid angle, and the result is the weighted
// mean colour. The source's texel table must already exist, as it is dereferenced unchecked.
Vector3 applyCosinePowerFilterReference(const CubeSurface::Private& source, const Vector3& dir, float coneAngle,
                                        float cosinePower) {
  const float cosCone = cosf(coneAngle);
  const uint32_t edge = source.edgeLength;
  const TexelTable& table = *source.texelTable;
  float sum = 0.0f;
  Vector3 colour{0.0f, 0.0f, 0.0f};
  for (int f = 0; f < 6; f++) {
    if (!coneReachesFace(dir, f, coneAngle)) continue;
    // Edges of 0 and 1 add nothing, so sum stays zero and nearestTexelColour supplies the result.
    if (int64_t(edge) - 1 <= 0) continue;
    const float* r = source.face[f].channel(0);
    const float* g = source.face[f].channel(1);
    const float* b = source.face[f].channel(2);
    bool faceHit = false;
    for (uint32_t y = 0; y < edge; y++) {
      bool rowHit = false;
      for (uint32_t x = 0; x < edge; x++) {
        const float c = dot(dir, table.direction(f, x, y));
        if (c > cosCone) {
          // Rounding can lift the dot product of two unit vectors just above 1, hence the clamp
          // before the power.
          const float w = powf(std::fmin(std::fmax(c, 0.0f), 1.0f), cosinePower) * table.solidAngle(f, x, y);
          const size_t i = size_t(y) * edge + x;
          sum += w;
          colour.x += w * r[i];
          colour.y += w * g[i];
          colour.z += w * b[i];
          rowHit = faceHit = true;
        } else if (rowHit) {
          // The cone is convex, so a row's passing texels form one run; after its end no later
          // column can pass.
          break;
        }
      }
      // The same holds for rows: the first empty row after a hit ends the face.
      if (!rowHit && faceHit) break;
    }
  }
  if (sum == 0.0f) return nearestTexelColour(source, dir);
  const float inv = 1.0f / sum;
  return Vector3{colour.x * inv, colour.y * inv, colour.z * inv};
}

}  // namespace nvtt2
