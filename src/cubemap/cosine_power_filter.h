// The cosine-power filter of a cube map.
//
// Each result texel with direction d is the lobe-weighted mean of the source
//   colour(d) = sum_t w(t) rgb(t) / sum_t w(t),  w(t) = max(0, d.t)^p * solidAngle(t),
// over the source texels t strictly inside the cone d.t > cos(coneAngle),
// where coneAngle = acos(0.001^(1/p)) is the angle at which the lobe falls to
// 0.001. A cone that catches no texel (a source coarser than the cone) yields
// the colour of the source texel under d. Alpha of the result is 1.
//
// Four evaluations exist:
//  - Reference: the scan of every texel of each face the cone can reach, with
//    the early exits (a row ends at its first miss after a hit, a face at its
//    first row without hit after a hit). Kept for tests.
//  - Exact: the same test, sums and exits over only the rows and columns that
//    ConeBounds admits; bit-identical to Reference.
//  - Fast: a per-texel cone test, vectorised over the texels of a row (it may
//    decide rim texels, of weight 0.001, differently from Reference); the
//    power is evaluated from an accurate 1 - cos (narrow cones) or by
//    exp(p log c), and sums are kept in double across rows. Close to Reference
//    (1e-5 relative, 1e-3 at p = 1e5 where one float ulp of a cosine moves a
//    weight by about 0.6%) and closer than it to a double-precision sum.
//    Wide lobes of small (near-)integer power on large sources go to Prefix
//    instead (prefixFilterPays).
//  - Prefix: row prefix sums (cosine_power_filter_prefix.h) wherever the power
//    allows them, Fast's vector scan elsewhere. Close to a double-precision sum.
#pragma once

#include <array>
#include <memory>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

class ThreadPool;

namespace nvtt2 {

enum class CosinePowerPath { Reference, Exact, Fast, Prefix };

// The evaluation that cosinePowerFilter uses (chosen by bench_cosine_power_filter).
constexpr CosinePowerPath kDefaultCosinePowerPath = CosinePowerPath::Fast;

// The vector code path of Fast: the best the CPU offers, or a forced one
// (results are identical on all of them).
enum class VectorIsa { Best, Generic, Avx2, Avx512 };
void setCosinePowerIsa(VectorIsa isa);  // for tests and benchmarks
VectorIsa activeCosinePowerIsa();

extern const Vector3 faceNormals[6];
extern const float maxFaceAngle;  // atanf(sqrtf(2)): face axis to face corner

class PaddedColours;

// Cubes of one edge whose colours one pass filters together (the directions
// and weights are the same work).
constexpr int kMaxColourSets = 2;

// What the row tasks of one result face share.
struct CosinePowerFilterContext {
  const CubeSurface::Private* inputCube;
  // Planes R, G, B, A of the result face of each colour set (Fast: the sets
  // of paddedColours; other paths one set, inputCube's).
  float* filteredFace[kMaxColourSets][4];
  unsigned face;
  unsigned size;
  EdgeFixup fixupMethod;
  float coneAngle;
  float cosinePower;
  CosinePowerPath path;
  const PaddedColours* paddedColours;  // Fast only
};

// Fills rows [begin, end) of the context's face.
void CosinePowerFilterRows(const CosinePowerFilterContext& context, unsigned begin, unsigned end);

// The filtered colour for one unit direction; the source must have its texel table.
Vector3 applyCosinePowerFilter(const CubeSurface::Private& source, const Vector3& dir, float coneAngle,
                               float cosinePower);
Vector3 applyCosinePowerFilterReference(const CubeSurface::Private& source, const Vector3& dir, float coneAngle,
                                        float cosinePower);

// The colour planes of one or more cubes of one edge (the colour sets) in
// the layout of the texel table (TexelTable::index, padded rows, kPadding
// readable floats past the end), so that the vector scan reads colours as it
// reads directions. Made once per filtering.
class PaddedColours {
 public:
  PaddedColours(const TexelTable& table, const CubeSurface::Private* const* cubes, int sets, ThreadPool& pool);
  int sets() const { return m_sets; }
  const float* channel(int set, int c) const { return m_plane[3 * set + c].get(); }
  const CubeSurface::Private& cube(int set) const { return *m_cube[set]; }
  // No colour of any set is Inf or NaN, so texels outside a cone need not be
  // cleared (0 * Inf would be NaN).
  bool finite() const { return m_finite; }

 private:
  PlaneBuffer m_plane[3 * kMaxColourSets];
  const CubeSurface::Private* m_cube[kMaxColourSets];
  int m_sets;
  bool m_finite;
};

// The Fast evaluation of count directions at once (neighbouring directions
// share their reads of the source, and the colour sets their weights):
// results holds count colours per set, set after set. source gives the texel
// table.
void filterDirectionsFast(const CubeSurface::Private& source, const PaddedColours& colours, const Vector3* dirs,
                          Vector3* results, unsigned count, float coneAngle, float cosinePower);

// Colour of the source texel whose square holds direction d.
Vector3 nearestTexelColour(const CubeSurface::Private& source, const Vector3& d);

// Whether face f can hold texels of the cone around d (the test every path makes).
bool coneReachesFace(const Vector3& d, int face, float coneAngle);

float cosinePowerConeAngle(float cosinePower);

// The cosine power of radiance level `level` (0 to 6): 10^6 at level 0 down to
// 1 at level 6, evenly spaced in its logarithm.
float radianceCosinePower(int level);

// cosinePowerFilter on a given pool with a given evaluation.
CubeSurface cosinePowerFilter(const CubeSurface& source, unsigned size, float cosinePower, EdgeFixup fixupMethod,
                              ThreadPool& pool, CosinePowerPath path);

// cosinePowerFilter of two cubes of one edge, which differ only in their
// colours, at several sizes and powers (the radiance levels): Fast and
// Prefix filter both cubes in one pass, the other paths each cube on its
// own. Each result has the bits that cosinePowerFilter gives its cube. The
// first cube's texel table serves both; the padded copy of their colours is
// made once, by the first filtering that needs it, and kept. The cubes'
// faces must not change while it lives.
class CosinePowerFilterPair {
 public:
  CosinePowerFilterPair(const CubeSurface& first, const CubeSurface& second, ThreadPool& pool,
                        CosinePowerPath path);
  // On the calling thread's pool with the default evaluation.
  CosinePowerFilterPair(const CubeSurface& first, const CubeSurface& second);
  ~CosinePowerFilterPair();

  std::array<CubeSurface, 2> filter(unsigned size, float cosinePower, EdgeFixup fixupMethod);

 private:
  CubeSurface m_cube[2];
  ThreadPool& m_pool;
  CosinePowerPath m_path;
  std::unique_ptr<PaddedColours> m_colours;
};

}  // namespace nvtt2
