#include "Lib/Util/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The float nearest the true angle, or its neighbour when the true angle lies
// within 1e-15 of the midpoint between them: the double reference (the C
// library's, within an ulp of double) cannot tell those apart.
::testing::AssertionResult IsRoundedAngle(float got, double reference) {
  const double error = std::fabs(double(got) - reference);
  const double halfUlp = 0.5 * (double(std::nextafter(std::fabs(float(reference)), 4.0f)) - std::fabs(float(reference)));
  if (error <= halfUlp + 1e-15) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is " << error << " from " << reference;
}

struct ZeroCase {
  const char* name;
  float y, x, angle;
};

void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class PortableAtan2ZeroTest : public testing::TestWithParam<ZeroCase> {};

// The C library's signs, which the panorama's seam relies on.
TEST_P(PortableAtan2ZeroTest, KeepsTheLibrarySigns) {
  const ZeroCase& c = GetParam();
  const float got = PortableAtan2(c.y, c.x);
  EXPECT_EQ(got, c.angle);
  EXPECT_EQ(std::signbit(got), std::signbit(c.angle));
}

INSTANTIATE_TEST_SUITE_P(Cases, PortableAtan2ZeroTest,
                         testing::Values(ZeroCase{"PlusZeroPlusZero", 0.0f, 0.0f, 0.0f},
                                         ZeroCase{"MinusZeroPlusZero", -0.0f, 0.0f, -0.0f},
                                         ZeroCase{"PlusZeroMinusZero", 0.0f, -0.0f, float(kPi)},
                                         ZeroCase{"MinusZeroMinusZero", -0.0f, -0.0f, -float(kPi)},
                                         ZeroCase{"PlusZeroNegative", 0.0f, -2.0f, float(kPi)},
                                         ZeroCase{"MinusZeroNegative", -0.0f, -2.0f, -float(kPi)},
                                         ZeroCase{"UpOnPlusZero", 1.0f, 0.0f, float(kPi / 2)},
                                         ZeroCase{"UpOnMinusZero", 1.0f, -0.0f, float(kPi / 2)},
                                         ZeroCase{"DownOnPlusZero", -1.0f, 0.0f, -float(kPi / 2)}),
                         [](const testing::TestParamInfo<ZeroCase>& info) { return info.param.name; });

// Every octant and every reduction interval, the nodes k/16 exactly and near
// them, tiny and huge ratios, and operands near the top of the float range.
TEST(PortableAtan2, RoundsTheTrueAngleEverywhere) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 200000; ++i) {
    const float y = unit(random), x = unit(random);
    ASSERT_TRUE(IsRoundedAngle(PortableAtan2(y, x), std::atan2(double(y), double(x)))) << y << ", " << x;
  }
  for (int k = 0; k <= 16; ++k) {
    for (float y = k / 16.0f, step = 0; step < 64; ++step, y = std::nextafter(y, 2.0f)) {
      for (const float sy : {y, -y})
        for (const float sx : {1.0f, -1.0f}) {
          ASSERT_TRUE(IsRoundedAngle(PortableAtan2(sy, sx), std::atan2(double(sy), double(sx)))) << sy << ", " << sx;
          ASSERT_TRUE(IsRoundedAngle(PortableAtan2(sx, sy), std::atan2(double(sx), double(sy)))) << sx << ", " << sy;
        }
    }
  }
  for (const float tiny : {1e-30f, 1e-20f, 1e-8f, 3e-4f}) {
    EXPECT_TRUE(IsRoundedAngle(PortableAtan2(tiny, 1.0f), std::atan2(double(tiny), 1.0)));
    EXPECT_TRUE(IsRoundedAngle(PortableAtan2(1.0f, tiny), std::atan2(1.0, double(tiny))));
    EXPECT_TRUE(IsRoundedAngle(PortableAtan2(-tiny, -1.0f), std::atan2(-double(tiny), -1.0)));
  }
  for (const auto& yx : {std::pair<float, float>{3e38f, 3e38f}, {-3e38f, 2e38f}, {1e38f, -3.4e38f}}) {
    EXPECT_TRUE(IsRoundedAngle(PortableAtan2(yx.first, yx.second), std::atan2(double(yx.first), double(yx.second))))
        << yx.first << ", " << yx.second;
  }
}

TEST(PortableAtan2, IsNanWhereNoAngleIs) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& yx : {std::pair<float, float>{nan, 1.0f}, {1.0f, nan}, {nan, nan}, {inf, inf}, {-inf, inf}}) {
    EXPECT_TRUE(std::isnan(PortableAtan2(yx.first, yx.second))) << yx.first << ", " << yx.second;
  }
}

// The double behind the float: a coefficient or constant a little off would
// only move the rare float that sits next to a rounding midpoint.
TEST(PortableAtan2d, StaysWithinTwoUlpsOfTheLibrary) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> node(0, 16);
  for (int i = 0; i < 200000; ++i) {
    // Half the ratios straddle the reduction's nodes k/16, half anywhere.
    const double x = unit(random);
    const double y = i % 2 ? unit(random) : x * (node(random) / 16.0 + unit(random) / 32.0);
    const double reference = std::atan2(y, x);
    const double ulp = std::nextafter(std::fabs(reference), 4.0) - std::fabs(reference);
    ASSERT_LE(std::fabs(PortableAtan2d(y, x) - reference), 2 * ulp + 1e-300) << y << ", " << x;
  }
}

TEST(PortableAcos, RoundsTheTrueAngleOverTheWholeRange) {
  EXPECT_EQ(PortableAcos(1.0f), 0.0f);
  EXPECT_EQ(PortableAcos(-1.0f), float(kPi));
  EXPECT_EQ(PortableAcos(0.0f), float(kPi / 2));
  std::mt19937 random(2);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 200000; ++i) {
    const float x = unit(random);
    ASSERT_TRUE(IsRoundedAngle(PortableAcos(x), std::acos(double(x)))) << x;
  }
  // Next to +-1, where acos is steepest.
  for (float x = 1.0f, step = 0; step < 4096; ++step, x = std::nextafter(x, 0.0f)) {
    ASSERT_TRUE(IsRoundedAngle(PortableAcos(x), std::acos(double(x)))) << x;
    ASSERT_TRUE(IsRoundedAngle(PortableAcos(-x), std::acos(-double(x)))) << -x;
  }
}

}  // namespace
