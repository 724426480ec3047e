// The row work of the prefix-sum filter (cosine_power_filter_prefix.cpp): a
// source row's prefix sums, then every cone's sums over its run of that row.
// It is most of the filter's time at the wide lobes, so it is compiled once per
// instruction set (cosine_power_prefix_rows_*.cpp); all give the same bits: the
// channels are the lanes of a vector, and each lane takes the same multiplies
// and adds, in the same order, as the others.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_filter_prefix.h"
#include "src/cubemap/cube_surface_private.h"

namespace nvtt2 {

// Powers above this need so many terms (and cancel so much between the
// binomial terms) that the scan is the better choice.
constexpr int kMaxPrefixPower = 12;
constexpr int kMaxPrefixTerms = kMaxPrefixPower + kMaxPrefixFitDegree + 1;

// A result texel's cone and what it needs on the current source face.
struct PrefixCone {
  ConeBounds bounds;
  Vector3 d;
  unsigned texel;  // index of the result texel
  int y0, y1;      // rows of the face it may reach
  double a, b, c;  // d.U, d.V, d.N
};

struct PrefixJob {
  const CubeSurface::Private* const* sources;  // cubes of one edge; the first has its texel table
  int sets;                                    // 1 or 2
  PrefixLobe lobe;
  int terms;
  float cosCone;
  // scale[j] binom(n + j, k), k = 0 .. terms - 1, for each j
  double coef[kMaxPrefixFitDegree + 1][kMaxPrefixTerms];
};

// The channels of the sums: the weight, then R, G, B of each colour set; and
// the vector lanes that hold them, the spare lane zero.
constexpr int prefixChannels(int sets) { return 1 + 3 * sets; }
constexpr int prefixLanes(int sets) { return sets == 1 ? 4 : 8; }

// Doubles of the table that prefixRow fills for one source row: for each of
// edge + 1 entries, terms vectors of lanes.
inline size_t prefixRowTableDoubles(const PrefixJob& job) {
  return (size_t(job.sources[0]->edgeLength) + 1) * size_t(job.terms) * size_t(prefixLanes(job.sets));
}

// Row y of face f: fills table with the row's prefix sums, then writes, for
// each cone j, the weight and colour sums over its run of passing texels (0
// where it has none) at out + j prefixChannels(sets). rowRanges holds each
// cone's y0 and y1.
namespace isa_avx512 {
void prefixRow(const PrefixJob& job, int f, uint32_t y, const PrefixCone* cones, size_t coneCount,
               const int* rowRanges, double* table, double* out);
}
namespace isa_avx2 {
void prefixRow(const PrefixJob& job, int f, uint32_t y, const PrefixCone* cones, size_t coneCount,
               const int* rowRanges, double* table, double* out);
}
namespace isa_baseline {
void prefixRow(const PrefixJob& job, int f, uint32_t y, const PrefixCone* cones, size_t coneCount,
               const int* rowRanges, double* table, double* out);
}

}  // namespace nvtt2
