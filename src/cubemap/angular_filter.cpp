/*
 * Filters a cube map for one direction at a time and stores single result texels. The task entry
 * turns a flat texel number into face, row and column, derives the direction there and passes it
 * to the scan, which visits each face the cone may reach. The scan only reads the source and its
 * texel table, so tasks with different texel numbers write to different places.
 */
#include "src/cubemap/angular_filter.h"

#include <cmath>

#include "Lib/Core/exc_util.h"
#include "src/cubemap/cosine_power_filter.h"

namespace nvtt2 {

Vector3 applyAngularFilter(const CubeSurface::Private& source, const Vector3& dir, float coneAngle,
                           const float* filterTable, uint32_t tableSize) {
  LIB_ASSERT(filterTable != nullptr);
  LIB_ASSERT(tableSize > 0);
  LIB_ASSERT(source.texelTable && source.texelTable->size() == source.edgeLength);
  const float cosCone = cosf(coneAngle);
  const uint32_t edge = source.edgeLength;
  const TexelTable& table = *source.texelTable;
  // In double, the product never rounds up past the last entry.
  const double lastEntry = double(tableSize - 1);
  float sum = 0.0f;
  Vector3 colour{0.0f, 0.0f, 0.0f};
  for (int f = 0; f < 6; f++) {
    if (!coneReachesFace(dir, f, coneAngle)) continue;
    // Faces of one texel or none are passed over, so such a source leaves the sum at 0 and takes
    // its colour from nearestTexelColour.
    if (int64_t(edge) - 1 <= 0) continue;
    const float* r = source.face[f].channel(0);
    const float* g = source.face[f].channel(1);
    const float* b = source.face[f].channel(2);
    for (uint32_t y = 0; y < edge; y++) {
      bool rowHit = false;
      for (uint32_t x = 0; x < edge; x++) {
        const float c = dot(dir, table.direction(f, x, y));
        if (c > cosCone) {
          // With 256 entries a cosine of 0.5 gives 127.5 and so entry 127, and a cosine of 1 gives
          // entry 255. The clamp keeps a negative cosine, which a wide cone admits, at entry 0.
          const uint32_t k = uint32_t(lastEntry * double(std::fmin(std::fmax(c, 0.0f), 1.0f)));
          const float w = table.solidAngle(f, x, y) * filterTable[k];
          const size_t i = size_t(y) * edge + x;
          sum += w;
          colour.x += w * r[i];
          colour.y += w * g[i];
          colour.z += w * b[i];
          rowHit = true;
        } else if (rowHit) {
          break;
        }
      }
    }
  }
  if (sum == 0.0f) return nearestTexelColour(source, dir);
  const float inv = 1.0f / sum;
  return Vector3{colour.x * inv, colour.y * inv, colour.z * inv};
}

void ApplyAngularFilterTask(const AngularFilterContext& context, int texelId) {
  CubeSurface::Private& result = *context.outputCube;
  const uint32_t e = result.edgeLength;
  const int64_t faceTexels = int64_t(e) * e;
  LIB_ASSERT(texelId >= 0 && texelId < 6 * faceTexels);
  // With an edge of 4, texelId 37 is face 2 with rest 5, which is row 1, column 1.
  const int face = int(texelId / faceTexels);
  const int64_t rest = texelId % faceTexels;
  const uint32_t y = uint32_t(rest / e), x = uint32_t(rest % e);
  const Vector3 dir = texelDirection(face, x, y, e, context.fixupMethod);
  const Vector3 colour =
      applyAngularFilter(*context.inputCube, dir, context.coneAngle, context.filterTable, context.tableSize);
  Surface& out = result.face[face];
  // rest already is the row-major index within the face. Channel 3 is not written here.
  out.channel(0)[rest] = colour.x;
  out.channel(1)[rest] = colour.y;
  out.channel(2)[rest] = colour.z;
}

}  // namespace nvtt2
