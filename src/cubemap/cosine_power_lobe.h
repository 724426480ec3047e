// The lobe of one filtering as the vector kernels see it: how they evaluate
// its weight and how many cones scan the source together. Shared by the
// kernels of every instruction set (cosine_power_kernel_*.cpp) and their
// dispatch (cosine_power_filter_fast.cpp).
#pragma once

#include <cstdint>

#include "src/cubemap/cosine_power_filter.h"

namespace nvtt2 {

enum class WeightMode { Linear, Series, SeriesPower, NearInteger, General };

constexpr int kMaxSeriesTerms = 12;

// The exponent of the SeriesPower mode, whose squaring chain is unrolled at
// compile time: the radiance levels' only narrow power near an integer that
// squarings serve.
constexpr int kSquaringExponent = 100;

struct Lobe {
  float coneAngle;
  float cosCone;
  float power;
  WeightMode mode;
  int seriesTerms;
  float series[kMaxSeriesTerms];  // 1, 1/2, 1/3, ...: -log(1 - delta) / delta
  // Series: c^p = exp(D * sum_j scaledSeries[j] D^j) in D = 2 delta, that is
  // scaledSeries[j] = -p 2^-(j+1) / (j+1); seriesTerms is 2, 4 or 8.
  float scaledSeries[kMaxSeriesTerms];
  int exponent;      // NearInteger: power = exponent + remainder
  float remainder;
  float coneD;  // Series: the cone test as D < coneD, D = 2 (1 - cos)
  // A face can hold texels of the cone unless d.N < cosFaceReach: the cosine
  // of the face's corner angle plus the cone's, lowered a little, so that it
  // keeps every face that coneReachesFace keeps (without an acos per face).
  float cosFaceReach;
  const PaddedColours* colours;  // what the scan weighs
};

Lobe makeLobe(float coneAngle, float cosinePower);

// How many neighbouring cones scan the source together: wide cones read much
// of the sphere, and reading it once for many of them keeps the scan out of
// the memory bandwidth limit.
unsigned blockSize(const Lobe& lobe, uint32_t sourceEdge);

// The kernels, one per instruction set and colour-set count, each in a file
// of its own: the Fast colours of count directions, count per colour set of
// lobe.colours (which holds Sets of them), set after set.
namespace isa_avx512 {
template <int Sets>
void filterDirections(const CubeSurface::Private& source, const Lobe& lobe, const Vector3* dirs, Vector3* colours,
                      unsigned count);
template <>
void filterDirections<1>(const CubeSurface::Private&, const Lobe&, const Vector3*, Vector3*, unsigned);
template <>
void filterDirections<2>(const CubeSurface::Private&, const Lobe&, const Vector3*, Vector3*, unsigned);
}  // namespace isa_avx512
namespace isa_avx2 {
template <int Sets>
void filterDirections(const CubeSurface::Private& source, const Lobe& lobe, const Vector3* dirs, Vector3* colours,
                      unsigned count);
template <>
void filterDirections<1>(const CubeSurface::Private&, const Lobe&, const Vector3*, Vector3*, unsigned);
template <>
void filterDirections<2>(const CubeSurface::Private&, const Lobe&, const Vector3*, Vector3*, unsigned);
}  // namespace isa_avx2
namespace isa_baseline {
template <int Sets>
void filterDirections(const CubeSurface::Private& source, const Lobe& lobe, const Vector3* dirs, Vector3* colours,
                      unsigned count);
template <>
void filterDirections<1>(const CubeSurface::Private&, const Lobe&, const Vector3*, Vector3*, unsigned);
template <>
void filterDirections<2>(const CubeSurface::Private&, const Lobe&, const Vector3*, Vector3*, unsigned);
}  // namespace isa_baseline

}  // namespace nvtt2
