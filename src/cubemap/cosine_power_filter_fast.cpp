// The vectorised evaluation of the cosine-power filter.
//
// Texels are taken a vector at a time along a row span from ConeBounds and tested
// against the cone lane by lane. The weight c^p is evaluated as exp(p log c):
//  - narrow cones (1 - cos(cone) <= 0.1): from D = 2 (1 - d.t), computed as
//    |d - t|^2 + (1 - |d|^2) + (1 - |t|^2), which is accurate relative to
//    itself (a float cosine near 1 is not: at p = 1e5 one ulp of it moves the
//    weight by 0.6%); the cone test is D < 2 (1 - cos(cone)) and p log c is a
//    short series in D, or, for powers near 100 (the radiance level 4), c^100
//    is made by squaring the float 1 - D / 2 and corrected for its rounding;
//  - wider cones: the float cosine's test c > cos(cone) and log c by Cephes'
//    logf polynomial;
//  - p = 1: the cosine itself.
// Either test may decide a texel on the cone's rim differently from the
// reference's float test; such a texel weighs 0.001 of the centre. exp uses a
// Cody-Waite reduction by ln 2 and a degree-7 polynomial. Lane sums are
// flushed into double every few vectors.
//
// The code is written with GCC vector types and compiled for AVX-512 (16
// lanes), AVX2 and baseline x86-64 (8 lanes each, made of one or two native
// vectors: wider ones spill registers), chosen at run time. AVX2 computes the
// weights of two of its vectors per step (KERNEL_STEP), so that their long
// chains of operations overlap; the lane sums stay 8 wide. Multiply-adds are
// explicit (madd): fused on AVX-512 and AVX2, two roundings on baseline
// x86-64. Each path gives the same bits for any thread count; across paths the
// lane sums are grouped differently, so results differ in the last digits.
// Vector values never cross a function boundary here (all helpers inline).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <immintrin.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <algorithm>

#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_filter.h"

namespace nvtt2 {

namespace {


enum class WeightMode { Linear, Series, SeriesPower, NearInteger, General };

constexpr double kPi = 3.14159265358979323846;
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

// Bound of the error of log(1 + t) = t - t^2/2 + ... cut after n terms, |t| <= m < 1.
double logSeriesRemainder(double m, int n) { return std::pow(m, n + 1) / ((n + 1) * (1.0 - m)); }

Lobe makeLobe(float coneAngle, float cosinePower) {
  Lobe lobe;
  lobe.coneAngle = coneAngle;
  lobe.cosCone = cosf(coneAngle);
  lobe.power = cosinePower;
  lobe.seriesTerms = 0;
  lobe.exponent = 0;
  lobe.remainder = 0.0f;
  lobe.coneD = float(2.0 * (1.0 - double(lobe.cosCone)));
  const double reach = double(maxFaceAngle) + double(coneAngle);
  lobe.cosFaceReach = reach < kPi ? float(std::cos(reach) - 1e-5) : -2.0f;
  lobe.colours = nullptr;
  const double maxDelta = 1.0 - double(lobe.cosCone) + 1e-5;
  if (cosinePower == 1.0f) {
    lobe.mode = WeightMode::Linear;
  } else if (maxDelta <= 0.1) {
    lobe.mode = WeightMode::Series;
    // Terms until the remainder delta^n / (n + 1) is below half a float ulp.
    int n = 1;
    while (n < kMaxSeriesTerms && std::pow(maxDelta, n) / (n + 1) > 0x1p-26) n++;
    // The kernel has polynomials of 2, 4 and 8 terms; extra terms only add accuracy.
    lobe.seriesTerms = n <= 2 ? 2 : n <= 4 ? 4 : 8;
    // Powers near 100: c^p = c^e c^r, e = round(p), where c^e comes from a
    // float c = 1 - delta by squarings and two small corrections (the rounding
    // of c and r log c) are added to first order; r log c must stay tiny.
    const double e = std::round(double(cosinePower)), r = double(cosinePower) - e;
    if (e == kSquaringExponent && std::fabs(r) * maxDelta <= 0x1p-16 &&
        std::fabs(r) * std::pow(maxDelta, 3) <= 0x1p-26) {
      lobe.mode = WeightMode::SeriesPower;
      lobe.exponent = int(e);
      lobe.remainder = float(r);
    }
  } else {
    lobe.mode = WeightMode::General;
    // Near an integer n: c^p = c^n (1 + r log c) with r = p - n so small that
    // (r log c)^2 and the error of a few terms of log c stay below 2^-26.
    const float n = std::round(cosinePower);
    const float r = cosinePower - n;
    const double m = maxDelta < 1.0 ? maxDelta : 1.0;
    const double logMax = -std::log(1.0 - m);
    if (n >= 2.0f && n <= 64.0f && m < 0.75 && 0.5 * std::pow(r * logMax, 2) <= 0x1p-27) {
      int terms = 1;
      while (terms < kMaxSeriesTerms && std::fabs(r) * logSeriesRemainder(m, terms) > 0x1p-27) terms++;
      if (std::fabs(r) * logSeriesRemainder(m, terms) <= 0x1p-27) {
        lobe.mode = WeightMode::NearInteger;
        lobe.exponent = int(n);
        lobe.remainder = r;
        lobe.seriesTerms = terms;
      }
    }
  }
  for (int j = 0; j < kMaxSeriesTerms; j++) {
    lobe.series[j] = 1.0f / float(j + 1);
    lobe.scaledSeries[j] = float(-double(cosinePower) * std::ldexp(1.0, -(j + 1)) / (j + 1));
  }
  return lobe;
}

// How many neighbouring cones scan the source together: wide cones read much
// of the sphere, and reading it once for many of them keeps the scan out of
// the memory bandwidth limit.
unsigned blockSize(const Lobe& lobe, uint32_t sourceEdge) {
  const double spanTexels = double(lobe.coneAngle) * sourceEdge;
  return spanTexels >= 96.0 ? 16 : spanTexels >= 64.0 ? 4 : 1;
}

#define FILTER_INLINE inline __attribute__((always_inline))

}  // namespace

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512bw,avx512vl,fma")
#endif
namespace isa_avx512 {
namespace {
#define KERNEL_BYTES 64
#define KERNEL_STEP 1
#define KERNEL_LANES 16
#include "src/cubemap/cosine_power_kernel.inc"
#undef KERNEL_BYTES
#undef KERNEL_LANES
#undef KERNEL_STEP
}  // namespace
}  // namespace isa_avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
namespace isa_avx2 {
namespace {
#define KERNEL_BYTES 32
#define KERNEL_STEP 2
#define KERNEL_LANES 8
#include "src/cubemap/cosine_power_kernel.inc"
#undef KERNEL_BYTES
#undef KERNEL_LANES
#undef KERNEL_STEP
}  // namespace
}  // namespace isa_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace isa_sse2 {
namespace {
#define KERNEL_BYTES 16
#define KERNEL_STEP 1
#define KERNEL_LANES 8
#include "src/cubemap/cosine_power_kernel.inc"
#undef KERNEL_BYTES
#undef KERNEL_LANES
#undef KERNEL_STEP
}  // namespace
}  // namespace isa_sse2

namespace {

VectorIsa bestIsa() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("fma")) return VectorIsa::Generic;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl"))
    return VectorIsa::Avx512;
  if (__builtin_cpu_supports("avx2")) return VectorIsa::Avx2;
  return VectorIsa::Generic;
}

std::atomic<VectorIsa> g_isa{VectorIsa::Best};

}  // namespace

void setCosinePowerIsa(VectorIsa isa) {
  const VectorIsa best = bestIsa();
  // A forced path the CPU lacks falls back to the best one it has.
  if (isa == VectorIsa::Best || (isa == VectorIsa::Avx512 && best != VectorIsa::Avx512) ||
      (isa == VectorIsa::Avx2 && best == VectorIsa::Generic))
    isa = best;
  g_isa.store(isa);
}

VectorIsa activeCosinePowerIsa() {
  if (g_isa.load() == VectorIsa::Best) setCosinePowerIsa(VectorIsa::Best);
  return g_isa.load();
}

void filterDirectionsFast(const CubeSurface::Private& source, const PaddedColours& colours, const Vector3* dirs,
                          Vector3* results, unsigned count, float coneAngle, float cosinePower) {
  Lobe lobe = makeLobe(coneAngle, cosinePower);
  lobe.colours = &colours;
  switch (activeCosinePowerIsa()) {
    case VectorIsa::Avx512: isa_avx512::filterDirections(source, lobe, dirs, results, count); break;
    case VectorIsa::Avx2: isa_avx2::filterDirections(source, lobe, dirs, results, count); break;
    default: isa_sse2::filterDirections(source, lobe, dirs, results, count); break;
  }
}

}  // namespace nvtt2
