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
// A power p = n + e near an integer is taken as c^p = c^n exp(e log c) with
// log c replaced by its best linear fit on [cos(cone), 1] (up to a constant,
// which the normalisation removes): w = c^n (a + b c), two families n and n + 1.
// The relative error of the result stays below |e| * D, D the peak-to-peak
// error of that fit (about 3e-7 at p = 10.0000048).
#pragma once

#include <cstdint>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

class ThreadPool;

namespace nvtt2 {

// The weight c^p as sum_i scale[i] * c^power[i].
struct PrefixLobe {
  int families;
  int power[2];
  double scale[2];
};

// Whether the power is one the prefix sums serve (and how); false otherwise.
bool prefixLobe(float cosinePower, float cosCone, PrefixLobe& lobe);

// Whether the prefix sums serve this filter and beat the texel scan on it.
bool prefixFilterPays(uint32_t sourceEdge, unsigned size, float cosinePower);

// Fills every face of result (already allocated with edge size); the source
// must have its texel table and prefixLobe must accept the power.
void cosinePowerFilterPrefix(const CubeSurface::Private& source, CubeSurface::Private& result, unsigned size,
                             float cosinePower, EdgeFixup fixupMethod, ThreadPool& pool);

}  // namespace nvtt2
