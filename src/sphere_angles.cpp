#include "src/sphere_angles.h"

#include <cmath>

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;

// atan(k / 8), correctly rounded.
constexpr double kAtanOfEighths[9] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};

// atan(t) for t in [0, 1]: atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c
// the nearest multiple of 1/8, which leaves |r| <= 1/16 for the odd series;
// its terms past r^15 are below 2^-60 of r.
double AtanOfUnit(double t) {
  const int k = static_cast<int>(t * 8.0 + 0.5);
  const double c = k * 0.125;
  const double r = (t - c) / (1.0 + t * c);
  const double r2 = r * r;
  double series = -1.0 / 15.0;
  series = series * r2 + 1.0 / 13.0;
  series = series * r2 - 1.0 / 11.0;
  series = series * r2 + 1.0 / 9.0;
  series = series * r2 - 1.0 / 7.0;
  series = series * r2 + 1.0 / 5.0;
  series = series * r2 - 1.0 / 3.0;
  return kAtanOfEighths[k] + (r + r * r2 * series);
}

}  // namespace

double PortableAtan2d(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  double a;
  if (ay <= ax) {
    a = ax == 0.0 ? 0.0 : AtanOfUnit(ay / ax);
  } else {
    a = kHalfPi - AtanOfUnit(ax / ay);
  }
  if (std::signbit(x)) a = kPi - a;
  return std::copysign(a, y);
}

float PortableAtan2(float y, float x) { return static_cast<float>(PortableAtan2d(y, x)); }

float PortableAcos(float x) {
  // (1 - x)(1 + x) is exact in double for a float x: no cancellation near +-1.
  const double d = x;
  return static_cast<float>(PortableAtan2d(std::sqrt((1.0 - d) * (1.0 + d)), d));
}
