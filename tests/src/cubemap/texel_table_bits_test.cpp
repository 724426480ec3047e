// The solid angles are the same bits on every platform. At these edges the C
// libraries' double atan2 (glibc's and mingw-w64's) disagree on some texels;
// the table's own arctangent must not. The digests are of the tables as this
// code makes them on Linux.
#include "src/cubemap/texel_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace {

struct TableCase {
  uint32_t edge;
  uint64_t digest;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << "edge " << c.edge; }

uint64_t SolidAngleDigest(uint32_t edge) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the float bits
  const double inverseEdge = 1.0 / edge;
  for (uint32_t y = 0; y < edge; ++y)
    for (uint32_t x = 0; x < edge; ++x) {
      const float a = nvtt2::solidAngleTerm(x, y, inverseEdge);
      uint32_t bits;
      std::memcpy(&bits, &a, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
  return h;
}

class SolidAngleBitsTest : public testing::TestWithParam<TableCase> {};

TEST_P(SolidAngleBitsTest, AreThoseOfEveryPlatform) {
  const uint64_t digest = SolidAngleDigest(GetParam().edge);
  EXPECT_EQ(digest, GetParam().digest) << std::hex << digest;
}

INSTANTIATE_TEST_SUITE_P(Edges, SolidAngleBitsTest,
                         testing::Values(TableCase{464, 0x9ab3c7bc728564c5ull}, TableCase{517, 0x51b5163b2127f57aull},
                                         TableCase{896, 0xb921efbd72702e9bull}, TableCase{1016, 0x201e958164ddfdadull}),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           return "Edge" + std::to_string(info.param.edge);
                         });

}  // namespace
