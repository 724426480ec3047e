/*
 * Computes cosine-power filtered cube maps. One function prepares the results and the first
 * source's texel table, picks an evaluation, and then either hands over to the prefix filter or
 * runs one task per row of the six faces. A row task derives the directions of its row, filters
 * them and writes the colours through plane pointers taken before the tasks started. The pair
 * class keeps the padded colour copy between calls, while a single filtering drops its own on
 * return.
 */
#include "src/cubemap/cosine_power_filter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Lib/Util/ThreadPool.h"
#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_filter_prefix.h"

namespace nvtt2 {

const Vector3 faceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const float maxFaceAngle = atanf(sqrtf(2.0f));

// Compares the angle to the face normal with the widest angle at which the cone can still touch a
// face corner. The test is negated on purpose: rounding can push the dot product just above 1,
// acosf then gives NaN, and the face must count as reached.
bool coneReachesFace(const Vector3& d, int face, float coneAngle) {
  return !(acosf(dot(d, faceNormals[face])) > maxFaceAngle + coneAngle);
}

// Solves cos(angle)^p = 0.001. A power of 10 gives a cosine of about 0.501, a cone of about 60
// degrees; larger powers give narrower cones.
float cosinePowerConeAngle(float cosinePower) { return acosf(powf(0.001f, 1.0f / cosinePower)); }

// Interpolates between the logarithms of 10^6 and 1, so each level divides the power by 10: level
// 3 gives about 1000.
float radianceCosinePower(int level) {
  const float top = powf(10.0f, 6.0f);
  return expf((static_cast<float>(level) / 6.0f) * (logf(1.0f) - logf(top)) + logf(top));
}

// Ties between axes go to x, then to y, so a direction through a cube edge or corner has one fixed
// face. Dividing by the major component projects d onto the face plane, so d need not have unit
// length. A source without texels gives black.
Vector3 nearestTexelColour(const CubeSurface::Private& source, const Vector3& d) {
  const uint32_t edge = source.edgeLength;
  if (edge == 0) return Vector3{0, 0, 0};
  // The face of the major axis, then the texel of the projected point.
  const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  int f = 0;
  if (ax >= ay && ax >= az) f = d.x > 0 ? 0 : 1;
  else if (ay >= az) f = d.y > 0 ? 2 : 3;
  else f = d.z > 0 ? 4 : 5;
  const FaceAxes& axes = faceAxes[f];
  const double major = double(d.x) * axes.n.x + double(d.y) * axes.n.y + double(d.z) * axes.n.z;
  if (!(major > 0.0)) return Vector3{0, 0, 0};  // d is zero or not a number
  const double u = (double(d.x) * axes.u.x + double(d.y) * axes.u.y + double(d.z) * axes.u.z) / major;
  const double v = (double(d.x) * axes.v.x + double(d.y) * axes.v.y + double(d.z) * axes.v.z) / major;
  // Maps a face coordinate in [-1, 1] to a texel index. With an edge of 4, t = 0.1 gives 2.2 and
  // so texel 2, while t = 1 gives 4 and is clamped to 3.
  auto texel = [edge](double t) {
    const double i = std::floor((t + 1.0) * 0.5 * double(edge));
    return uint32_t(i < 0.0 ? 0.0 : i > double(edge - 1) ? double(edge - 1) : i);
  };
  const size_t i = size_t(texel(v)) * edge + texel(u);
  const Surface& face = source.face[f];
  return Vector3{face.channel(0)[i], face.channel(1)[i], face.channel(2)[i]};
}

// The reference scan restricted to the texels ConeBounds admits. Skipped rows
// and columns hold no passing texel, so hits, sums and early exits come out
// exactly as in the full scan.
Vector3 applyCosinePowerFilter(const CubeSurface::Private& source, const Vector3& dir, float coneAngle,
                               float cosinePower) {
  const float cosCone = cosf(coneAngle);
  const uint32_t edge = source.edgeLength;
  const TexelTable& table = *source.texelTable;
  ConeBounds bounds(dir, cosCone, edge);
  float sum = 0.0f;
  Vector3 colour{0.0f, 0.0f, 0.0f};
  for (int f = 0; f < 6; f++) {
    if (!coneReachesFace(dir, f, coneAngle)) continue;
    // A source with one texel per face adds nothing to the sum, so its result comes from
    // nearestTexelColour below.
    if (int64_t(edge) - 1 <= 0) continue;
    int y0 = 0, y1 = 0;
    if (!bounds.rows(f, y0, y1)) continue;
    const float* r = source.face[f].channel(0);
    const float* g = source.face[f].channel(1);
    const float* b = source.face[f].channel(2);
    bool faceHit = false;
    for (int y = y0; y <= y1; y++) {
      bool rowHit = false;
      int x0 = 0, x1 = -1;
      if (bounds.columns(uint32_t(y), x0, x1)) {
        for (int x = x0; x <= x1; x++) {
          const float c = dot(dir, table.direction(f, uint32_t(x), uint32_t(y)));
          if (c > cosCone) {
            // The upper clamp matters for large powers: a cosine one float step above 1, raised to
            // 10^6, would give a weight of about 1.13 instead of 1.
            const float w =
                powf(std::fmin(std::fmax(c, 0.0f), 1.0f), cosinePower) * table.solidAngle(f, uint32_t(x), uint32_t(y));
            const size_t i = size_t(y) * edge + size_t(x);
            sum += w;
            colour.x += w * r[i];
            colour.y += w * g[i];
            colour.z += w * b[i];
            rowHit = faceHit = true;
          } else if (rowHit) {
            break;
          }
        }
      }
      // The passing rows of a face are contiguous, so an empty row after a hit ends the face. An
      // empty row before the first hit proves nothing, because the row range is wider than the
      // cone.
      if (!rowHit && faceHit) break;
    }
  }
  if (sum == 0.0f) return nearestTexelColour(source, dir);
  const float inv = 1.0f / sum;
  return Vector3{colour.x * inv, colour.y * inv, colour.z * inv};
}

void CosinePowerFilterRows(const CosinePowerFilterContext& context, unsigned begin, unsigned end) {
  const CubeSurface::Private& source = *context.inputCube;
  const size_t size = context.size;
  const bool fast = context.path == CosinePowerPath::Fast;
  const int sets = fast ? context.paddedColours->sets() : 1;
  // The colours lie set after set, size entries each, so set 1 starts at index size. The buffers
  // are made once per call and reused for each row.
  std::vector<Vector3> dirs(size), colours(size * size_t(sets));
  for (unsigned y = begin; y < end; y++) {
    for (unsigned x = 0; x < context.size; x++)
      dirs[x] = texelDirection(int(context.face), x, y, context.size, context.fixupMethod);
    if (fast) {
      filterDirectionsFast(source, *context.paddedColours, dirs.data(), colours.data(), context.size,
                           context.coneAngle, context.cosinePower);
    } else {
      for (unsigned x = 0; x < context.size; x++)
        colours[x] = context.path == CosinePowerPath::Reference
                         ? applyCosinePowerFilterReference(source, dirs[x], context.coneAngle, context.cosinePower)
                         : applyCosinePowerFilter(source, dirs[x], context.coneAngle, context.cosinePower);
    }
    for (int set = 0; set < sets; set++) {
      float* const* plane = context.filteredFace[set];
      const Vector3* colour = colours.data() + size_t(set) * size;
      for (unsigned x = 0; x < context.size; x++) {
        const size_t i = y * size + x;
        plane[0][i] = colour[x].x;
        plane[1][i] = colour[x].y;
        plane[2][i] = colour[x].z;
        // The scans yield no alpha, so it is set here for each texel.
        plane[3][i] = 1.0f;
      }
    }
  }
}

// Copies the colours into planes indexed like the texel table and notes whether any of them is Inf
// or NaN. It keeps only pointers to the cubes, which must therefore outlive it. With an edge of 0
// the planes stay empty and finite() is true.
PaddedColours::PaddedColours(const TexelTable& table, const CubeSurface::Private* const* cubes, int sets,
                             ThreadPool& pool)
    : m_cube{}, m_sets(sets), m_finite(true) {
  LIB_ASSERT(sets >= 1 && sets <= kMaxColourSets);
  for (int s = 0; s < sets; s++) {
    LIB_ASSERT(cubes[s]->edgeLength == table.size());
    m_cube[s] = cubes[s];
  }
  const uint32_t edge = table.size();
  if (edge == 0) return;
  const size_t rows = 6 * size_t(edge);
  const size_t size = rows * table.rowStride() + TexelTable::kPadding;
  for (int p = 0; p < 3 * sets; p++) m_plane[p] = PlaneBuffer(size, kPlaneSlotStep * (5 + p));
  std::atomic<bool> finite{true};
  // One task per set, face and channel. Padding is zeroed: masked lanes read
  // it, and without clearing (finite()) it must hold finite values.
  pool.LoopWithIdleThreads(
      [&](int begin, int end) {
        for (int task = begin; task < end; task++) {
          // Channels vary fastest, then faces, then sets: task 25 is set 1, face 2, channel 1.
          const int set = task / 18, f = task / 3 % 6, c = task % 3;
          const float* in = cubes[set]->face[f].channel(c);
          float* out = m_plane[3 * set + c].get();
          uint32_t special = 0;
          for (uint32_t y = 0; y < edge; y++) {
            const float* row = in + size_t(y) * edge;
            float* to = out + table.index(f, 0, y);
            std::memcpy(to, row, edge * sizeof(float));
            std::fill(to + edge, to + table.rowStride(), 0.0f);
            // All exponent bits set: Inf or NaN. Or-ing the flags keeps the loop vectorisable.
            for (uint32_t x = 0; x < edge; x++) {
              uint32_t bits;
              std::memcpy(&bits, row + x, sizeof bits);
              special |= uint32_t((bits & 0x7f800000u) == 0x7f800000u);
            }
          }
          // The tail past the last row belongs to no face. Only the task of face 5 clears it, so
          // each plane's tail has a single writer.
          if (f == 5) std::fill(out + rows * table.rowStride(), out + size, 0.0f);
          // Tasks only ever change the flag from true to false, so their order does not matter.
          if (special) finite.store(false);
        }
      },
      18 * sets, 1);
  m_finite = finite.load();
}

namespace {

// Filters sources[0 .. sets) (one edge) into results, the directions and
// weights once for all sets; more than one set needs Fast or Prefix. padded
// holds the sources' padded colours once a filtering has made them.
void filterColourSets(const CubeSurface* const* sources, CubeSurface* results, int sets, unsigned size,
                      float cosinePower, EdgeFixup fixupMethod, ThreadPool& pool, CosinePowerPath path,
                      std::unique_ptr<PaddedColours>& padded) {
  CubeSurface::Private& input = *sources[0]->body();
  const CubeSurface::Private* in[kMaxColourSets] = {};
  CubeSurface::Private* out[kMaxColourSets] = {};
  for (int s = 0; s < sets; s++) {
    // A fresh cube replaces whatever the caller passed in, so allocating does not touch a surface
    // the old value may refer to.
    results[s] = CubeSurface();
    results[s].body()->allocate(size);
    in[s] = sources[s]->body();
    out[s] = results[s].body();
    LIB_ASSERT(in[s]->edgeLength == input.edgeLength);
  }
  LIB_ASSERT(sets == 1 || path == CosinePowerPath::Fast || path == CosinePowerPath::Prefix);
  // Only the first source gets a table. It serves the other sets too, since directions and solid
  // angles depend on the edge alone, which is why the edges must match.
  input.allocateTexelTable();
  const float coneAngle = cosinePowerConeAngle(cosinePower);
  PrefixLobe lobe;
  // Fast switches to prefix sums only when they pay, Prefix whenever the power has a lobe for
  // them. The lobe itself is not used further here. This return comes before the padded copy is
  // made, so such a call leaves padded as it was.
  if ((path == CosinePowerPath::Fast && prefixFilterPays(input.edgeLength, size, cosinePower)) ||
      (path == CosinePowerPath::Prefix && prefixLobe(cosinePower, cosf(coneAngle), lobe))) {
    cosinePowerFilterPrefix(in, out, sets, size, cosinePower, fixupMethod, pool);
    return;
  }
  // A Prefix request that gets here has no usable lobe and continues as the vector scan.
  if (path == CosinePowerPath::Prefix) path = CosinePowerPath::Fast;
  // An existing copy is reused, so a caller that passes the same padded again must pass the same
  // sources.
  if (path == CosinePowerPath::Fast && size && !padded)
    padded.reset(new PaddedColours(*input.texelTable, in, sets, pool));
  // The rows of all faces in one loop: a loop per face would leave workers
  // idle at each face's end.
  CosinePowerFilterContext contexts[6];
  for (unsigned f = 0; f < 6; f++) {
    CosinePowerFilterContext& context = contexts[f];
    context.inputCube = &input;
    // Write pointers are taken here: channel() makes the face unique first.
    for (int s = 0; s < kMaxColourSets; s++)
      for (int c = 0; c < 4; c++) context.filteredFace[s][c] = s < sets && size ? out[s]->face[f].channel(c) : nullptr;
    context.face = f;
    context.size = size;
    context.fixupMethod = fixupMethod;
    context.coneAngle = coneAngle;
    context.cosinePower = cosinePower;
    context.path = path;
    context.paddedColours = padded.get();
  }
  pool.LoopWithIdleThreads(
      [&contexts, size](int begin, int) {
        // The task number counts rows through all faces: with size 64, number 200 is face 3, row
        // 8. The lambda ignores the end of its range and fills one row, so it depends on ranges of
        // a single index.
        CosinePowerFilterRows(contexts[unsigned(begin) / size], unsigned(begin) % size, unsigned(begin) % size + 1);
      },
      int(6 * size), 1);
}

}  // namespace

CubeSurface cosinePowerFilter(const CubeSurface& source, unsigned size, float cosinePower, EdgeFixup fixupMethod,
                              ThreadPool& pool, CosinePowerPath path) {
  const CubeSurface* sources[1] = {&source};
  CubeSurface result;
  std::unique_ptr<PaddedColours> padded;
  filterColourSets(sources, &result, 1, size, cosinePower, fixupMethod, pool, path, padded);
  return result;
}

// Holds its own CubeSurface objects but only a reference to the pool, so the pool must outlive the
// pair.
CosinePowerFilterPair::CosinePowerFilterPair(const CubeSurface& first, const CubeSurface& second, ThreadPool& pool,
                                             CosinePowerPath path)
    : m_cube{first, second}, m_pool(pool), m_path(path) {}

CosinePowerFilterPair::CosinePowerFilterPair(const CubeSurface& first, const CubeSurface& second)
    : CosinePowerFilterPair(first, second, GetThreadPool(), kDefaultCosinePowerPath) {}

CosinePowerFilterPair::~CosinePowerFilterPair() = default;

// The first call that needs the padded colours stores them in m_colours without a lock, so calls
// on one pair must not overlap.
std::array<CubeSurface, 2> CosinePowerFilterPair::filter(unsigned size, float cosinePower, EdgeFixup fixupMethod) {
  std::array<CubeSurface, 2> results;
  if (m_path == CosinePowerPath::Fast || m_path == CosinePowerPath::Prefix) {
    const CubeSurface* sources[2] = {&m_cube[0], &m_cube[1]};
    filterColourSets(sources, results.data(), 2, size, cosinePower, fixupMethod, m_pool, m_path, m_colours);
  } else {
    // Reference and Exact handle one colour set per pass, so each cube gets a filtering of its
    // own.
    results[0] = cosinePowerFilter(m_cube[0], size, cosinePower, fixupMethod, m_pool, m_path);
    results[1] = cosinePowerFilter(m_cube[1], size, cosinePower, fixupMethod, m_pool, m_path);
  }
  return results;
}

CubeSurface CubeSurface::cosinePowerFilter(unsigned size, float cosinePower, EdgeFixup fixupMethod) const {
  // The qualified name is needed: inside the class, the plain name finds this member and hides the
  // free function.
  return nvtt2::cosinePowerFilter(*this, size, cosinePower, fixupMethod, GetThreadPool(), kDefaultCosinePowerPath);
}

}  // namespace nvtt2
