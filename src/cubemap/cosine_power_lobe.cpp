#include "src/cubemap/cosine_power_lobe.h"

#include <cmath>

namespace nvtt2 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bound of the error of log(1 + t) = t - t^2/2 + ... cut after n terms, |t| <= m < 1.
double logSeriesRemainder(double m, int n) { return std::pow(m, n + 1) / ((n + 1) * (1.0 - m)); }

}  // namespace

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

unsigned blockSize(const Lobe& lobe, uint32_t sourceEdge) {
  const double spanTexels = double(lobe.coneAngle) * sourceEdge;
  return spanTexels >= 96.0 ? 16 : spanTexels >= 64.0 ? 4 : 1;
}

}  // namespace nvtt2
