#include "src/cubemap/exact_multiply_add.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

using nvtt2::exactMultiplyAdd;
using nvtt2::Float4;

namespace {

uint32_t bitsOf(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The CPU's fused multiply-add: a library's fmaf may round twice (mingw-w64's does).
__attribute__((target("fma"))) float hardwareFma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }

float lane0(float a, float b, float c) {
  const Float4 r = exactMultiplyAdd(Float4{a, 0, 0, 0}, Float4{b, 0, 0, 0}, Float4{c, 0, 0, 0});
  return r[0];
}

struct MultiplyAddCase {
  const char* name;
  float a, b, c;
  float want;
};

void PrintTo(const MultiplyAddCase& c, std::ostream* os) { *os << c.name; }

class ExactMultiplyAddTest : public testing::TestWithParam<MultiplyAddCase> {};

TEST_P(ExactMultiplyAddTest, RoundsOnce) {
  const MultiplyAddCase& c = GetParam();
  const float got = lane0(c.a, c.b, c.c);
  if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << got;
  else EXPECT_EQ(bitsOf(got), bitsOf(c.want)) << std::hexfloat << got << " instead of " << c.want;
}

// 2^-24 (1 - 2^-46) + (1 + 2^-23) lies just below the tie between 1 + 2^-23
// and 1 + 2^-22; rounded to double first it would be the tie itself, which
// goes to the even 1 + 2^-22.
const MultiplyAddCase kCases[] = {
    {"ExactSum", 2.0f, 3.0f, 4.0f, 10.0f},
    {"BelowATieOnceRoundedToDouble", 0x1.000002p-24f, 0x1.fffffcp-1f, 0x1.000002p+0f, 0x1.000002p+0f},
    {"NegatedBelowATie", -0x1.000002p-24f, 0x1.fffffcp-1f, -0x1.000002p+0f, -0x1.000002p+0f},
    {"CancelsToPositiveZero", 2.0f, 3.0f, -6.0f, 0.0f},
    {"SubnormalResult", 0x1p-70f, 0x1p-70f, 0x1p-140f, 0x1p-139f},
    {"InfiniteAddend", 1.0f, 2.0f, INFINITY, INFINITY},
    {"ZeroTimesInfinity", 0.0f, INFINITY, 1.0f, NAN},
    {"OverflowsToInfinity", 0x1p100f, 0x1p100f, 0.0f, INFINITY},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExactMultiplyAddTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MultiplyAddCase>& info) { return std::string(info.param.name); });

// Operands of nearby magnitudes and both signs, where the product and the
// addend overlap and most sums are inexact; every lane is compared.
TEST(ExactMultiplyAdd, MatchesTheHardwareFmaOnRandomOperands) {
  if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "no fused multiply-add to compare with";
  std::mt19937 random(26);
  std::uniform_real_distribution<float> mantissa(-2.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 200000; i++) {
    Float4 a, b, c;
    for (int l = 0; l < 4; l++) {
      a[l] = std::ldexp(mantissa(random), exponent(random));
      b[l] = std::ldexp(mantissa(random), exponent(random));
      c[l] = std::ldexp(mantissa(random), exponent(random) * 2);
    }
    const Float4 got = exactMultiplyAdd(a, b, c);
    for (int l = 0; l < 4; l++)
      ASSERT_EQ(bitsOf(got[l]), bitsOf(hardwareFma(a[l], b[l], c[l])))
          << std::hexfloat << a[l] << " * " << b[l] << " + " << c[l];
  }
}

}  // namespace
