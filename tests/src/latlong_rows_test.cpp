// The vector rows of the lat-long resampling give, on every path, the bits of
// the one-texel functions they stand for.
#include "src/latlong_rows.h"

#include "Lib/Util/portable_math.h"
#include "src/texel_direction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a texel of the resampling is made of, one texel at a time.
void ExpectedTexel(const LatLongImage& image, int face, int x, int y, int size, float* out) {
  constexpr float kPi = 3.1415927f;
  const CVec3f d = GetTexelDirection(face, x, y, size);
  const float phi = PortableAtan2(d.y, d.x);
  const float theta = PortableAcos(d.z / sqrtf(d.x * d.x + d.y * d.y + d.z * d.z));
  const float u = (1.0f - (phi / kPi + 1.0f) * 0.5f) * static_cast<float>(image.width - 1);
  const float v = (1.0f - theta / kPi) * static_cast<float>(image.height - 1);
  const std::array<float, 4> texel = SampleBilinear(image, u, v);
  std::memcpy(out, texel.data(), sizeof texel);
}

struct RowsCase {
  const char* name;
  int size;           // face edge
  int width, height;  // panorama
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

using RowsFunction = void (*)(const LatLongImage&, int, int, int, int, float*);

class LatLongRowsTest : public testing::TestWithParam<RowsCase> {};

// Odd edges put texel centres on the axes (u or v exactly 0, the -0 of x_neg,
// the poles' atan2(0, 0)); edges that are no multiple of eight end rows inside
// a vector.
TEST_P(LatLongRowsTest, EveryPathGivesTheOneTexelBits) {
  const RowsCase& c = GetParam();
  std::vector<float> rgb;
  for (int i = 0; i < c.width * c.height * 3; ++i) rgb.push_back(std::sin(i * 0.37f) * 100.0f + 0.01f * i);
  const LatLongImage image{c.width, c.height, rgb.data()};
  __builtin_cpu_init();
  struct Path {
    const char* name;
    RowsFunction rows;
    bool available;
  };
  const Path paths[] = {{"baseline x86-64", latlong_baseline::ResampleRows, true},
                        {"AVX2", latlong_avx2::ResampleRows, __builtin_cpu_supports("avx2") != 0}};
  const size_t texels = static_cast<size_t>(c.size) * c.size;
  std::vector<float> expected(texels * 4), got(texels * 4);
  for (int face = 0; face < 6; ++face) {
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x)
        ExpectedTexel(image, face, x, y, c.size, expected.data() + (static_cast<size_t>(y) * c.size + x) * 4);
    for (const Path& path : paths) {
      if (!path.available) continue;
      std::fill(got.begin(), got.end(), -1.0f);
      path.rows(image, face, c.size, 0, c.size, got.data());
      size_t mismatches = 0;
      for (size_t i = 0; i < got.size(); ++i) {
        uint32_t a, b;
        std::memcpy(&a, &expected[i], sizeof a);
        std::memcpy(&b, &got[i], sizeof b);
        if (a != b) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0u) << path.name << ", face " << face;
    }
  }
}

const RowsCase kRowsCases[] = {
    {"Edge1", 1, 5, 3},
    {"Edge3", 3, 37, 23},
    {"Edge8", 8, 16, 8},
    {"Edge13", 13, 37, 23},
    {"Edge97", 97, 200, 100},
    {"Edge64OfOneRowPanorama", 64, 9, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, LatLongRowsTest, testing::ValuesIn(kRowsCases),
                         [](const testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

}  // namespace
