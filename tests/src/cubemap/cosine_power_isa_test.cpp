// The vector paths of the Fast filter give the same bits: AVX-512, AVX2 and
// baseline x86-64 (whose multiply-adds are made exact in software) group
// their lane sums alike and round every multiply-add once.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Lib/Util/ThreadPool.h"
#include "src/cubemap/cosine_power_filter.h"
#include "src/cubemap/cosine_power_filter_prefix.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;
using cube_test::sameBits;

namespace {

struct IsaCase {
  const char* name;
  uint32_t edge;
  enum Kind { Sky, Noise, NonFinite } kind;
};

void PrintTo(const IsaCase& c, std::ostream* os) { *os << c.name; }

CubeSurface sourceOf(const IsaCase& c) {
  if (c.kind == IsaCase::Sky) return cube_test::skyCube(c.edge);
  CubeSurface cube = cube_test::randomHdrCube(c.edge, 100 + c.edge);
  if (c.kind == IsaCase::NonFinite) {
    cube.face(2).channel(1)[7 * c.edge + 9] = INFINITY;
    cube.face(5).channel(0)[(c.edge / 2) * c.edge + 3] = NAN;
  }
  return cube;
}

struct Filtered {
  std::string what;  // level and path, for the failure message
  CubeSurface cube;
};

// Every radiance level of the cube and of its copy clamped to [0, 5], in one
// pair pass and the cube alone, on the given vector path; the levels the
// prefix sums serve (p = 10 and 1) once more through them.
std::vector<Filtered> radianceLevels(const CubeSurface& source, VectorIsa isa, ThreadPool& pool) {
  setCosinePowerIsa(isa);
  CubeSurface clamped = source;
  clamped.detach();
  for (int f = 0; f < 6; f++)
    for (int ch = 0; ch < 3; ch++) clamped.face(f).clamp(ch, 0.0f, 5.0f);
  std::vector<Filtered> levels;
  unsigned size = source.edgeLength();
  for (int level = 1; level <= 6; level++) {
    size = std::max(1u, size / 2);
    const float power = radianceCosinePower(level);
    PrefixLobe lobe;
    const bool prefix = prefixLobe(power, cosf(cosinePowerConeAngle(power)), lobe);
    for (CosinePowerPath path : {CosinePowerPath::Fast, CosinePowerPath::Prefix}) {
      if (path == CosinePowerPath::Prefix && !prefix) continue;
      const std::string name =
          "level " + std::to_string(level) + (path == CosinePowerPath::Prefix ? ", prefix sums" : "");
      CosinePowerFilterPair pair(source, clamped, pool, path);
      const std::array<CubeSurface, 2> both = pair.filter(size, power, EdgeFixup_None);
      levels.push_back({name + ", pair's first cube", both[0]});
      levels.push_back({name + ", pair's clamped cube", both[1]});
      levels.push_back({name + ", cube alone", cosinePowerFilter(source, size, power, EdgeFixup_None, pool, path)});
    }
  }
  setCosinePowerIsa(VectorIsa::Best);
  return levels;
}

class CosinePowerIsaTest : public testing::TestWithParam<IsaCase> {};

// Edge 192 gives the levels blocks of 1, 4 and 16 cones; 45 rows that end
// inside a vector; the Inf and NaN texels make the scan clear the colours of
// lanes outside each cone.
TEST_P(CosinePowerIsaTest, EveryVectorPathGivesTheSameBits) {
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx2"))
    GTEST_SKIP() << "the CPU lacks AVX-512 or AVX2: a forced path would fall back to the best one";
  static ThreadPool pool("isa test pool", 4);
  const CubeSurface source = sourceOf(GetParam());
  const std::vector<Filtered> avx2 = radianceLevels(source, VectorIsa::Avx2, pool);
  for (VectorIsa isa : {VectorIsa::Avx512, VectorIsa::Generic}) {
    const std::vector<Filtered> other = radianceLevels(source, isa, pool);
    for (size_t i = 0; i < avx2.size(); i++)
      EXPECT_TRUE(sameBits(avx2[i].cube, other[i].cube))
          << (isa == VectorIsa::Avx512 ? "AVX-512" : "baseline x86-64") << ", " << avx2[i].what;
  }
}

const IsaCase kIsaCases[] = {
    {"Sky192", 192, IsaCase::Sky},
    {"Noise45", 45, IsaCase::Noise},
    {"NonFinite64", 64, IsaCase::NonFinite},
};

INSTANTIATE_TEST_SUITE_P(Cubes, CosinePowerIsaTest, testing::ValuesIn(kIsaCases),
                         [](const testing::TestParamInfo<IsaCase>& info) { return std::string(info.param.name); });

}  // namespace
