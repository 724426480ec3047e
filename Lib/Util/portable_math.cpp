#include "Lib/Util/portable_math.h"

#include <cmath>

namespace {

using portable_math_detail::kAtanOfSixteenths;
using portable_math_detail::kHalfPi;
using portable_math_detail::kPi;

// atan(a / b) for 0 <= a <= b, b > 0: atan(a / b) = atan(c) + atan(r) with c
// the multiple of 1/16 nearest a / b and r = (a - c b) / (b + c a), which
// leaves |r| <= 1/32 (and a little) for the odd series; its terms past r^11
// are below 2^-59 of r. c b and c a are exact, so r costs one division; the
// series is summed in two halves (Estrin) to shorten its chain.
double AtanOfRatio(double a, double b) {
  // Any c near a / b will do: the float quotient picks it cheaply. Divided
  // before it is scaled, so that huge operands cannot overflow it; a NaN
  // (a NaN operand, two infinities) takes the last node and stays NaN.
  const float sixteenths = static_cast<float>(a) / static_cast<float>(b) * 16.0f;
  const int k = static_cast<int>(std::fmin(sixteenths, 16.0f) + 0.5f);
  const double c = k * 0.0625;
  const double r = (a - c * b) / (b + c * a);
  const double z = r * r;
  const double z2 = z * z;
  const double low = -1.0 / 3.0 + z * (1.0 / 5.0);
  const double high = (-1.0 / 7.0 + z * (1.0 / 9.0)) + z2 * (-1.0 / 11.0);
  return kAtanOfSixteenths[k] + (r + r * z * (low + z2 * high));
}

}  // namespace

double PortableAtan2d(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  double a;
  if (ay <= ax) {
    a = ax == 0.0 ? 0.0 : AtanOfRatio(ay, ax);
  } else {
    a = kHalfPi - AtanOfRatio(ax, ay);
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
