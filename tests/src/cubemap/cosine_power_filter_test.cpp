#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Lib/Util/ThreadPool.h"
#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_filter.h"
#include "src/cubemap/cosine_power_filter_prefix.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;
using cube_test::constantCube;
using cube_test::makeCube;
using cube_test::randomHdrCube;
using cube_test::sameBits;

namespace {

// The powers of the radiance levels 1 to 6, as the conversion computes them.
std::vector<float> radiancePowers() {
  std::vector<float> powers;
  for (int i = 1; i <= 6; i++) powers.push_back(radianceCosinePower(i));
  return powers;
}

ThreadPool& testPool() {
  static ThreadPool pool("cube test pool", 4);
  return pool;
}

CubeSurface filter(const CubeSurface& source, unsigned size, float power, CosinePowerPath path) {
  return cosinePowerFilter(source, size, power, EdgeFixup_None, testPool(), path);
}

// The filter's sum over the texels that pass the float cone test, with the
// weights and sums in double precision.
Vector3 doubleFilter(const CubeSurface& cube, const Vector3& d, float power) {
  const CubeSurface::Private& source = *cube.body();
  const TexelTable& table = *source.texelTable;
  const float coneAngle = cosinePowerConeAngle(power);
  const float cosCone = cosf(coneAngle);
  const uint32_t e = source.edgeLength;
  double sum = 0, r = 0, g = 0, b = 0;
  for (int f = 0; f < 6; f++) {
    if (!coneReachesFace(d, f, coneAngle)) continue;
    for (uint32_t y = 0; y < e; y++)
      for (uint32_t x = 0; x < e; x++) {
        const Vector3 t = table.direction(f, x, y);
        if (!(dot(d, t) > cosCone)) continue;
        const double c = double(d.x) * t.x + double(d.y) * t.y + double(d.z) * t.z;
        const double w = std::pow(std::fmin(c, 1.0), double(power)) * table.solidAngle(f, x, y);
        const size_t i = size_t(y) * e + x;
        sum += w;
        r += w * source.face[f].channel(0)[i];
        g += w * source.face[f].channel(1)[i];
        b += w * source.face[f].channel(2)[i];
      }
  }
  if (sum == 0) return nearestTexelColour(source, d);
  return Vector3{float(r / sum), float(g / sum), float(b / sum)};
}

}  // namespace

TEST(CosinePowerFilter, BoundedScanIsBitIdenticalToFullScan) {
  for (uint32_t edge : {2u, 3u, 8u, 16u, 33u, 64u}) {
    const CubeSurface source = randomHdrCube(edge, 1000 + edge);
    for (float power : radiancePowers()) {
      for (unsigned size : {std::max(1u, edge / 2), edge}) {
        SCOPED_TRACE(testing::Message() << "edge " << edge << " power " << power << " size " << size);
        const CubeSurface reference = filter(source, size, power, CosinePowerPath::Reference);
        const CubeSurface exact = filter(source, size, power, CosinePowerPath::Exact);
        EXPECT_TRUE(sameBits(reference, exact));
      }
    }
  }
}

// Fast stays within 1e-6 of the double-precision sum at every power, on a
// smooth sky and on noise, and so do the prefix sums at the powers they serve.
// The reference's float cosines move its weights by up to 0.6% at p = 1e5 (and
// its float sums drift at wide cones), so both are also checked to be nearer
// to the double sum than the reference is.
TEST(CosinePowerFilter, FastPathsFollowDoublePrecisionSums) {
  const std::vector<float> powers = radiancePowers();
  for (CosinePowerPath path : {CosinePowerPath::Fast, CosinePowerPath::Prefix}) {
    for (int kind = 0; kind < 2; kind++) {
      const CubeSurface source = kind ? randomHdrCube(64, 7) : cube_test::skyCube(64);
      for (size_t level = 0; level < powers.size(); level++) {
        const float power = powers[level];
        PrefixLobe lobe;
        if (path == CosinePowerPath::Prefix && !prefixLobe(power, cosf(cosinePowerConeAngle(power)), lobe)) continue;
        const unsigned size = 32u >> level;
        SCOPED_TRACE(testing::Message() << (path == CosinePowerPath::Fast ? "vector" : "prefix") << ", "
                                        << (kind ? "noise" : "sky") << ", power " << power);
        const CubeSurface reference = filter(source, size, power, CosinePowerPath::Reference);
        const CubeSurface fast = filter(source, size, power, path);
        double worst = 0, worstReference = 0, fastError = 0, referenceError = 0;
        for (int f = 0; f < 6; f++)
          for (unsigned y = 0; y < size; y++)
            for (unsigned x = 0; x < size; x++) {
              const Vector3 exact = doubleFilter(source, texelDirection(f, x, y, size, EdgeFixup_None), power);
              const float want[3] = {exact.x, exact.y, exact.z};
              const size_t i = size_t(y) * size + x;
              for (int c = 0; c < 3; c++) {
                const double got = fast.face(f).channel(c)[i], ref = reference.face(f).channel(c)[i];
                const double e = std::fabs(got - want[c]) / want[c], r = std::fabs(ref - want[c]) / want[c];
                worst = std::max(worst, e);
                worstReference = std::max(worstReference, r);
                fastError += e * e;
                referenceError += r * r;
              }
            }
        EXPECT_LE(worst, 1e-6);
        EXPECT_LE(worst, worstReference);
        EXPECT_LT(fastError, referenceError);
      }
    }
  }
}

// The prefix sums serve small powers that are integers or within a float's
// rounding of one, where the cone is wide; the production filter takes them
// only on sources large enough to repay the tables.
TEST(CosinePowerFilter, PrefixSumsServeWideNearIntegerLobes) {
  const std::vector<float> levels = radiancePowers();
  const struct {
    float power;
    bool served;
  } cases[] = {{levels[5], true}, {levels[4], true}, {2.0f, true},   {12.0f, true},   {levels[3], false},
               {13.0f, false},    {10.5f, false},   {10.01f, false}, {0.5f, false}, {levels[0], false}};
  for (const auto& c : cases) {
    PrefixLobe lobe;
    EXPECT_EQ(prefixLobe(c.power, cosf(cosinePowerConeAngle(c.power)), lobe), c.served) << "power " << c.power;
    EXPECT_EQ(prefixFilterPays(1024, 32, c.power), c.served) << "power " << c.power;
    EXPECT_FALSE(prefixFilterPays(64, 16, c.power)) << "power " << c.power;
  }
  EXPECT_EQ(levels[5], 1.0f);
  EXPECT_NE(levels[4], 10.0f);  // the near-integer case is the one the conversion meets
}

TEST(CosinePowerFilter, ConstantCubeStaysConstant) {
  const CubeSurface source = constantCube(24, 3.0f, 0.5f, 1e-3f);
  for (float power : radiancePowers())
    for (CosinePowerPath path : {CosinePowerPath::Exact, CosinePowerPath::Fast, CosinePowerPath::Prefix}) {
      const CubeSurface result = filter(source, 6, power, path);
      // Float sums (Exact) drift by a few 1e-6; Fast and Prefix sum in double.
      const float tolerance = path == CosinePowerPath::Exact ? 1e-5f : 3e-7f;
      for (int f = 0; f < 6; f++)
        for (int i = 0; i < 36; i++) {
          ASSERT_NEAR(result.face(f).channel(0)[i], 3.0f, 3.0f * tolerance) << "power " << power;
          ASSERT_NEAR(result.face(f).channel(1)[i], 0.5f, 0.5f * tolerance) << "power " << power;
          ASSERT_NEAR(result.face(f).channel(2)[i], 1e-3f, 1e-3f * tolerance) << "power " << power;
          ASSERT_EQ(result.face(f).channel(3)[i], 1.0f);
        }
    }
}

TEST(CosinePowerFilter, SingleBrightTexelGivesTheLobe) {
  const uint32_t edge = 32;
  const uint32_t bx = 20, by = 9;
  const CubeSurface source =
      makeCube(edge, [&](int f, uint32_t x, uint32_t y, int) { return f == 4 && x == bx && y == by ? 1.0f : 0.0f; });
  const Vector3 bright = texelDirection(4, bx, by, edge, EdgeFixup_None);
  for (float power : {1000.0f, 100.0f, 10.0f, 1.0f}) {
    const float cosCone = cosf(cosinePowerConeAngle(power));
    for (CosinePowerPath path : {CosinePowerPath::Reference, CosinePowerPath::Exact, CosinePowerPath::Fast,
                                 CosinePowerPath::Prefix}) {
      const CubeSurface result = filter(source, 16, power, path);
      for (int f = 0; f < 6; f++)
        for (unsigned y = 0; y < 16; y++)
          for (unsigned x = 0; x < 16; x++) {
            const Vector3 d = texelDirection(f, x, y, 16, EdgeFixup_None);
            const float value = result.face(f).channel(0)[y * 16 + x];
            const float c = dot(d, bright);
            if (c > cosCone) {
              // The bright texel's share of the lobe's weight. The float
              // cosines of the scans move it by about p * 1e-7 (their float
              // sums by a few 1e-6 at wide cones), and a cosine off by an ulp
              // moves a weight by 1e-7 / c (at p = 1 the cone reaches c = 0.001).
              const bool doubleSums = path == CosinePowerPath::Fast || path == CosinePowerPath::Prefix;
              const float tolerance = std::max(doubleSums ? 3e-6f : std::max(power, 3.0f) * 1e-6f, 2e-7f / c);
              EXPECT_NEAR(value, doubleFilter(source, d, power).x, tolerance * value)
                  << "power " << power << " path " << int(path);
            } else {
              ASSERT_EQ(value, 0.0f) << "outside the cone, power " << power << " path " << int(path);
            }
          }
    }
  }
}

TEST(CosinePowerFilter, SkipsFacesTheConeCannotReach) {
  const float wide = cosinePowerConeAngle(1.0f), narrow = cosinePowerConeAngle(1e5f);
  EXPECT_NEAR(wide, 1.5698f, 1e-4f);
  EXPECT_NEAR(narrow, 0.01175f, 1e-5f);
  const Vector3 px{1, 0, 0}, pz{0, 0, 1};
  for (int f = 0; f < 6; f++) {
    EXPECT_EQ(coneReachesFace(px, f, wide), f != 1) << "face " << f;
    EXPECT_EQ(coneReachesFace(pz, f, narrow), f == 4) << "face " << f;
  }
}

TEST(CosinePowerFilter, BoundsHoldEveryTexelThatPassesTheConeTest) {
  std::mt19937 random(3);
  std::normal_distribution<float> normal;
  for (uint32_t edge : {2u, 3u, 5u, 16u, 63u}) {
    const TexelTable table(edge);
    for (float power : {1e5f, 1e3f, 30.0f, 10.0f, 3.3f, 1.0f, 0.5f}) {
      const float cosCone = cosf(cosinePowerConeAngle(power));
      for (int trial = 0; trial < 40; trial++) {
        Vector3 d{normal(random), normal(random), normal(random)};
        const float inv = 1.0f / std::sqrt(dot(d, d));
        d = Vector3{d.x * inv, d.y * inv, d.z * inv};
        ConeBounds bounds(d, cosCone, edge);
        for (int f = 0; f < 6; f++) {
          int y0 = 0, y1 = -1, bx0 = 0, bx1 = -1;
          const bool rows = bounds.rows(f, y0, y1);
          const bool box = rows && bounds.faceColumns(bx0, bx1);
          for (uint32_t y = 0; y < edge; y++) {
            int x0 = 0, x1 = -1;
            const bool columns = rows && int(y) >= y0 && int(y) <= y1 && bounds.columns(y, x0, x1);
            for (uint32_t x = 0; x < edge; x++) {
              // The float test of the reference and the exact one of the narrow-cone vector path.
              const Vector3 t = table.direction(f, x, y);
              const double c = double(d.x) * t.x + double(d.y) * t.y + double(d.z) * t.z;
              if (!(dot(d, t) > cosCone) && !(c > double(cosCone))) continue;
              ASSERT_TRUE(columns && int(x) >= x0 && int(x) <= x1)
                  << "edge " << edge << " power " << power << " face " << f << " texel " << x << ", " << y;
              ASSERT_TRUE(box && int(x) >= bx0 && int(x) <= bx1)
                  << "edge " << edge << " power " << power << " face " << f << " texel " << x << ", " << y;
            }
          }
        }
      }
    }
  }
}

// The four-lane span evaluation of the vector scan against columns() itself,
// on every row of every face (in and out of the cone's rows): cones of all
// widths, with k <= 0 (power 0.5) and axes on face axes, edges and corners.
TEST(CosinePowerFilter, FourConesAtOnceGiveTheColumnsOfEach) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  std::mt19937 random(11);
  std::normal_distribution<float> normal;
  std::vector<Vector3> axes = {{1, 0, 0}, {0, -1, 0}, {1, 1, 0}, {1, -1, 1}, {0.001f, 1, 0}};
  for (int i = 0; i < 60; i++) axes.push_back(Vector3{normal(random), normal(random), normal(random)});
  for (Vector3& d : axes) {
    const float inv = 1.0f / std::sqrt(dot(d, d));
    d = Vector3{d.x * inv, d.y * inv, d.z * inv};
  }
  for (uint32_t edge : {2u, 7u, 64u, 1024u}) {
    for (float power : {1e5f, 1e3f, 100.0f, 10.0f, 1.0f, 0.5f}) {
      const float cosCone = cosf(cosinePowerConeAngle(power));
      for (size_t first = 0; first + 4 <= axes.size(); first += 4) {
        std::vector<ConeBounds> bounds;
        for (size_t i = first; i < first + 4; i++) bounds.emplace_back(axes[i], cosCone, edge);
        const ConeBounds* const four[4] = {&bounds[0], &bounds[1], &bounds[2], &bounds[3]};
        for (int f = 0; f < 6; f++) {
          for (ConeBounds& b : bounds) {
            int y0 = 0, y1 = 0;
            b.rows(f, y0, y1);
          }
          for (uint32_t y = 0; y < edge; y += edge > 64 ? 7 : 1) {
            int x0[4], x1[4];
            ConeBounds::columnsOfFour(four, y, x0, x1);
            for (int i = 0; i < 4; i++) {
              int c0 = 0, c1 = 0;
              const bool any = bounds[i].columns(y, c0, c1);
              const std::string where = "edge " + std::to_string(edge) + " power " + std::to_string(power) +
                                        " face " + std::to_string(f) + " row " + std::to_string(y);
              ASSERT_EQ(x0[i] <= x1[i], any) << where;
              if (any) {
                ASSERT_EQ(x0[i], c0) << where;
                ASSERT_EQ(x1[i], c1) << where;
              }
            }
          }
        }
      }
    }
  }
}

// Two cubes in one pass: each result has every bit of the cube's own pass, at
// every radiance level (one pair serving all of them), on a sky whose sun is
// brighter than the clamp of the second cube. Edge 192 gives the levels
// blocks of 1, 4 and 16 cones; Prefix takes the prefix sums at p = 10 and 1.
// An Inf texel makes the first cube's colours non-finite, which changes how
// the pass clears masked lanes of both. Baseline x86-64 adds its sums in
// halves.
TEST(CosinePowerFilter, PairGivesTheBitsOfSeparatePasses) {
  const uint32_t edge = 192;
  const struct {
    const char* name;
    bool poisoned;
    VectorIsa isa;
  } cases[] = {{"finite", false, VectorIsa::Best},
               {"Inf in the first cube", true, VectorIsa::Best},
               {"finite, baseline x86-64", false, VectorIsa::Generic}};
  const std::vector<float> powers = radiancePowers();
  for (const auto& c : cases) {
    CubeSurface sky = cube_test::skyCube(edge);
    if (c.poisoned) sky.face(2).channel(1)[7 * edge + 9] = INFINITY;
    CubeSurface clamped = sky;
    clamped.detach();
    for (int f = 0; f < 6; f++)
      for (int ch = 0; ch < 3; ch++) clamped.face(f).clamp(ch, 0.0f, 5.0f);
    setCosinePowerIsa(c.isa);
    for (CosinePowerPath path : {CosinePowerPath::Fast, CosinePowerPath::Prefix}) {
      // One pair for all levels, as the conversion keeps it.
      CosinePowerFilterPair pair(sky, clamped, testPool(), path);
      for (size_t level = 0; level < powers.size(); level++) {
        PrefixLobe lobe;
        const float power = powers[level];
        // Elsewhere Prefix runs the vector scan, as Fast does.
        if (path == CosinePowerPath::Prefix && !prefixLobe(power, cosf(cosinePowerConeAngle(power)), lobe)) continue;
        const unsigned size = edge >> (level + 1);
        SCOPED_TRACE(testing::Message() << c.name << ", " << (path == CosinePowerPath::Fast ? "fast" : "prefix")
                                        << ", power " << power);
        const std::array<CubeSurface, 2> both = pair.filter(size, power, EdgeFixup_None);
        EXPECT_TRUE(sameBits(both[0], filter(sky, size, power, path)));
        EXPECT_TRUE(sameBits(both[1], filter(clamped, size, power, path)));
        EXPECT_FALSE(sameBits(both[0], both[1]));
      }
    }
    setCosinePowerIsa(VectorIsa::Best);
  }
}

TEST(CosinePowerFilter, SameOutputOnAnyPoolAndVectorPath) {
  const CubeSurface source = randomHdrCube(40, 11);
  for (float power : {1e4f, 10.0f, 1.0f}) {
    const CubeSurface exact = filter(source, 10, power, CosinePowerPath::Exact);
    const CubeSurface fast = filter(source, 10, power, CosinePowerPath::Fast);
    const CubeSurface prefix = filter(source, 10, power, CosinePowerPath::Prefix);
    for (int threads : {1, 2, 7}) {
      ThreadPool pool("pool", threads);
      EXPECT_TRUE(sameBits(exact, cosinePowerFilter(source, 10, power, EdgeFixup_None, pool, CosinePowerPath::Exact)));
      EXPECT_TRUE(sameBits(fast, cosinePowerFilter(source, 10, power, EdgeFixup_None, pool, CosinePowerPath::Fast)));
      EXPECT_TRUE(
          sameBits(prefix, cosinePowerFilter(source, 10, power, EdgeFixup_None, pool, CosinePowerPath::Prefix)));
    }
    // Every vector path gives the same bits (cosine_power_isa_test.cpp); a
    // forced path the CPU lacks falls back to the best it has.
    for (VectorIsa isa : {VectorIsa::Generic, VectorIsa::Avx2, VectorIsa::Avx512}) {
      setCosinePowerIsa(isa);
      EXPECT_TRUE(sameBits(fast, filter(source, 10, power, CosinePowerPath::Fast))) << "vector path " << int(isa);
    }
    setCosinePowerIsa(VectorIsa::Best);
  }
}

TEST(CosinePowerFilter, NonFiniteTexelsStayInsideTheirCones) {
  const uint32_t edge = 32;
  const CubeSurface clean = randomHdrCube(edge, 5);
  CubeSurface poisoned = randomHdrCube(edge, 5);
  const uint32_t spots[2][3] = {{0, 16, 16}, {4, 3, 29}};  // face, x, y
  poisoned.face(int(spots[0][0])).channel(0)[spots[0][2] * edge + spots[0][1]] = INFINITY;
  poisoned.face(int(spots[1][0])).channel(2)[spots[1][2] * edge + spots[1][1]] = NAN;
  for (float power : {1e3f, 100.0f}) {
    SCOPED_TRACE(testing::Message() << "power " << power);
    const float cosCone = cosf(cosinePowerConeAngle(power));
    const CubeSurface want = filter(clean, 16, power, CosinePowerPath::Fast);
    const CubeSurface got = filter(poisoned, 16, power, CosinePowerPath::Fast);
    int touched = 0;
    for (int f = 0; f < 6; f++)
      for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++) {
          const Vector3 d = texelDirection(f, x, y, 16, EdgeFixup_None);
          bool near = false;
          for (const auto& spot : spots)
            near |= dot(d, texelDirection(int(spot[0]), spot[1], spot[2], edge, EdgeFixup_None)) > cosCone - 1e-4f;
          const size_t i = y * 16 + x;
          for (int c = 0; c < 3; c++) {
            const float value = got.face(f).channel(c)[i];
            if (near) {
              touched += !std::isfinite(value);
            } else {
              ASSERT_EQ(value, want.face(f).channel(c)[i]) << "face " << f << " x " << x << " y " << y;
            }
          }
        }
    EXPECT_GT(touched, 0);
  }
}

TEST(CosinePowerFilter, ConeWithoutTexelsTakesTheNearestTexel) {
  // At p = 1e5 the cone is far narrower than the texels of these sources.
  for (uint32_t edge : {1u, 2u, 5u}) {
    const CubeSurface source = makeCube(edge, [&](int f, uint32_t x, uint32_t y, int c) {
      return float(c + 1) * (100.0f * f + 10.0f * y + x + 1.0f);
    });
    for (CosinePowerPath path : {CosinePowerPath::Reference, CosinePowerPath::Exact, CosinePowerPath::Fast}) {
      const CubeSurface result = filter(source, 3, 1e5f, path);
      for (int f = 0; f < 6; f++)
        for (int i = 0; i < 9; i++) {
          ASSERT_TRUE(std::isfinite(result.face(f).channel(0)[i])) << "edge " << edge;
          EXPECT_EQ(result.face(f).channel(3)[i], 1.0f);
        }
      // Output and source texel centres coincide on the face centre line of odd edges.
      if (edge != 2) {
        const uint32_t c = edge / 2;
        for (int f = 0; f < 6; f++) {
          EXPECT_FLOAT_EQ(result.face(f).channel(1)[4], 2.0f * (100.0f * f + 10.0f * c + c + 1.0f)) << "edge " << edge;
        }
      }
    }
  }
}

// Sources of a few texels per face: the prefix sums agree with the double sum
// (edge 1 has no cone test and takes the nearest texel, as every path does).
TEST(CosinePowerFilter, PrefixSumsOnTinySources) {
  for (uint32_t edge : {1u, 2u, 3u, 5u}) {
    const CubeSurface source = randomHdrCube(edge, 50 + edge);
    for (float power : {1.0f, radiancePowers()[4]}) {
      SCOPED_TRACE(testing::Message() << "edge " << edge << " power " << power);
      const CubeSurface prefix = filter(source, 4, power, CosinePowerPath::Prefix);
      if (edge == 1) {
        EXPECT_TRUE(sameBits(prefix, filter(source, 4, power, CosinePowerPath::Fast)));
        continue;
      }
      for (int f = 0; f < 6; f++)
        for (unsigned i = 0; i < 16; i++) {
          const Vector3 want = doubleFilter(source, texelDirection(f, i % 4, i / 4, 4, EdgeFixup_None), power);
          const float expected[3] = {want.x, want.y, want.z};
          for (int c = 0; c < 3; c++) {
            const float got = prefix.face(f).channel(c)[i];
            ASSERT_TRUE(std::isfinite(got));
            EXPECT_NEAR(got, expected[c], 1e-6f * expected[c]) << "face " << f << " texel " << i;
          }
          EXPECT_EQ(prefix.face(f).channel(3)[i], 1.0f);
        }
    }
  }
}

TEST(CosinePowerFilter, FiltersThroughTheCubeHandle) {
  const CubeSurface source = cube_test::skyCube(16);
  const CubeSurface result = source.cosinePowerFilter(8, 100.0f, EdgeFixup_None);
  EXPECT_EQ(result.edgeLength(), 8);
  EXPECT_NE(source.body()->texelTable, nullptr);
  EXPECT_TRUE(sameBits(result, filter(source, 8, 100.0f, kDefaultCosinePowerPath)));
  EXPECT_TRUE(source.cosinePowerFilter(0, 100.0f, EdgeFixup_None).isNull());
}
