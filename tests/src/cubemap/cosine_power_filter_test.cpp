#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Lib/Util/ThreadPool.h"
#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_filter.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;
using cube_test::constantCube;
using cube_test::makeCube;
using cube_test::randomHdrCube;

namespace {

// The powers of the radiance levels 1 to 6, as the conversion computes them.
std::vector<float> radiancePowers() {
  std::vector<float> powers;
  const float P = powf(10.0f, 6.0f);
  for (int i = 1; i <= 6; i++) powers.push_back(expf((float(i) / 6.0f) * (logf(1.0f) - logf(P)) + logf(P)));
  return powers;
}

ThreadPool& testPool() {
  static ThreadPool pool("cube test pool", 4);
  return pool;
}

CubeSurface filter(const CubeSurface& source, unsigned size, float power, CosinePowerPath path) {
  return cosinePowerFilter(source, size, power, EdgeFixup_None, testPool(), path);
}

bool sameBits(const CubeSurface& a, const CubeSurface& b) {
  if (a.edgeLength() != b.edgeLength()) return false;
  const size_t n = size_t(a.edgeLength()) * a.edgeLength();
  for (int f = 0; f < 6; f++)
    for (int c = 0; c < 4; c++)
      if (std::memcmp(a.face(f).channel(c), b.face(f).channel(c), n * sizeof(float)) != 0) return false;
  return true;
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

TEST(CosinePowerFilter, FastPathIsCloseToReferenceAndNearerToDoubleSums) {
  for (int kind = 0; kind < 2; kind++) {
  const CubeSurface source = kind ? randomHdrCube(64, 7) : cube_test::skyCube(64);
  const std::vector<float> powers = radiancePowers();
  for (size_t level = 0; level < powers.size(); level++) {
    const float power = powers[level];
    const unsigned size = 32u >> level;
    SCOPED_TRACE(testing::Message() << "power " << power);
    const CubeSurface reference = filter(source, size, power, CosinePowerPath::Reference);
    const CubeSurface fast = filter(source, size, power, CosinePowerPath::Fast);
    const double tolerance = level == 0 ? 1e-3 : 1e-5;
    double worst = 0, worstRef = 0, fastError = 0, referenceError = 0;
    for (int f = 0; f < 6; f++)
      for (unsigned y = 0; y < size; y++)
        for (unsigned x = 0; x < size; x++) {
          const Vector3 exact = doubleFilter(source, texelDirection(f, x, y, size, EdgeFixup_None), power);
          const size_t i = size_t(y) * size + x;
          const float want[3] = {exact.x, exact.y, exact.z};
          for (int c = 0; c < 3; c++) {
            const double ref = reference.face(f).channel(c)[i], got = fast.face(f).channel(c)[i];
            worst = std::max(worst, std::fabs(got - want[c]) / std::fabs(want[c]));
            worstRef = std::max(worstRef, std::fabs(ref - want[c]) / std::fabs(want[c]));
            fastError += std::pow((got - want[c]) / want[c], 2);
            referenceError += std::pow((ref - want[c]) / want[c], 2);
          }
        }
    EXPECT_LE(worst, tolerance);
    EXPECT_LE(fastError, referenceError);
    RecordProperty("worst", std::to_string(worst));
    std::printf("kind %d power %g worst %g worstref %g rms fast %g ref %g\n", kind, power, worst, worstRef, std::sqrt(fastError), std::sqrt(referenceError));
  }
  }
}
