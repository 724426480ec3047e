// The cosine-power filter by row prefix sums, for wide lobes of small
// (near-)integer power.
//
// On face f a texel centre is t = (N + uU + vV) / r, r = sqrt(1 + u^2 + v^2).
// For a direction d with A = d.U, B = d.V, C = d.N and m = Bv + C,
//   (d.t)^n = sum_k binom(n, k) A^k m^(n-k) u^k / r^n,
// so on one row the weighted sums over any run of texels are differences of
// prefix sums over x of u^k * solidAngle * colour / r^n. The cone's texels on a
// row form one run (the cone is convex); its ends are found by the same float
// test the scans make.
//
// With q = d.t r = Au + m, the weight is c^p = q^p / r^p; the texel's share
// 1 / r^p goes into the tables, so a power p = n + e near an integer needs only
// q^p = q^n exp(e log q) ~ q^n (1 + e P(q)), P a low-degree polynomial close to
// log q (up to a constant, which the normalisation removes) on the range q
// takes in the cone, (cos(cone), sqrt(3)]: one family of n + deg P + 1 powers
// of u. The relative error of the result stays below the fit's bound (below
// 1e-7 where the path is taken).
#pragma once

#include <cstdint>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

class ThreadPool;

namespace nvtt2 {

constexpr int kMaxPrefixFitDegree = 4;

// The weight c^p ~ (q^n sum_j scale[j] q^j) / r^exponent, j = 0 .. degree.
struct PrefixLobe {
  int power;
  double exponent;
  int degree;
  double scale[kMaxPrefixFitDegree + 1];
  double errorBound;  // of the result's relative error from the fit
};

// Whether the power is one the prefix sums serve (and how); false otherwise.
bool prefixLobe(float cosinePower, float cosCone, PrefixLobe& lobe);

// Whether the prefix sums serve this filter and beat the texel scan on it.
bool prefixFilterPays(uint32_t sourceEdge, unsigned size, float cosinePower);

// Fills every face of results[0 .. sets) (already allocated with edge size)
// from sources[0 .. sets), cubes of one edge whose first has its texel
// table; prefixLobe must accept the power. The sets share the run bounds and
// weights; each set's sums come out as when it is filtered alone.
void cosinePowerFilterPrefix(const CubeSurface::Private* const* sources, CubeSurface::Private* const* results,
                             int sets, unsigned size, float cosinePower, EdgeFixup fixupMethod, ThreadPool& pool);

}  // namespace nvtt2
