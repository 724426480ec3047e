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

// What the row tasks of one result face share.
struct CosinePowerFilterContext {
  const CubeSurface::Private* inputCube;
  float* filteredFace[4];  // planes R, G, B, A of the result face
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

// The source's colour planes in its texel table's layout (TexelTable::index,
// padded rows, kPadding readable floats past the end), so that the vector scan
// reads colours as it reads directions. Made once per filtering; the source
// must have its texel table.
class PaddedColours {
 public:
  PaddedColours(const CubeSurface::Private& source, ThreadPool& pool);
  const float* channel(int c) const { return m_plane[c].get(); }
  // No colour is Inf or NaN, so texels outside a cone need not be cleared
  // (0 * Inf would be NaN).
  bool finite() const { return m_finite; }

 private:
  std::unique_ptr<float[]> m_plane[3];
  bool m_finite;
};

// The Fast evaluation of count directions at once (neighbouring directions
// share their reads of the source).
void filterDirectionsFast(const CubeSurface::Private& source, const PaddedColours& colours, const Vector3* dirs,
                          Vector3* results, unsigned count, float coneAngle, float cosinePower);

// Colour of the source texel whose square holds direction d.
Vector3 nearestTexelColour(const CubeSurface::Private& source, const Vector3& d);

// Whether face f can hold texels of the cone around d (the test every path makes).
bool coneReachesFace(const Vector3& d, int face, float coneAngle);

float cosinePowerConeAngle(float cosinePower);

// cosinePowerFilter on a given pool with a given evaluation.
CubeSurface cosinePowerFilter(const CubeSurface& source, unsigned size, float cosinePower, EdgeFixup fixupMethod,
                              ThreadPool& pool, CosinePowerPath path);

}  // namespace nvtt2
