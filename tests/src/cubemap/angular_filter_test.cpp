/*
 * Checks the cone filter for cube maps, first as a function that returns one colour for a
 * direction, then as a task that writes one texel of a result cube. The expected colours come from
 * a plain sum over all texels, from the single texel under the direction, or from the filter
 * function itself when the task is tested. A source cube needs its texel table allocated before it
 * is filtered, since directions and solid angles are read from there. Source cubes are only read
 * by the filter, so one serves many cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Lib/Core/exc_util.h"
#include "src/cubemap/angular_filter.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;
using cube_test::constantCube;
using cube_test::makeCube;
using cube_test::randomHdrCube;

namespace {

Vector3 normalised(float x, float y, float z) {
  const float n = std::sqrt(x * x + y * y + z * z);
  return Vector3{x / n, y / n, z / n};
}

// A cube whose texels all differ: 1000 f + 10 y + x + 1 + 0.1 c.
CubeSurface labelledCube(uint32_t edge) {
  CubeSurface cube =
      makeCube(edge, [](int f, uint32_t x, uint32_t y, int c) { return 1000.0f * f + 10.0f * y + x + 1.0f + 0.1f * c; });
  cube.body()->allocateTexelTable();
  return cube;
}

Vector3 texelColour(const CubeSurface& cube, int f, uint32_t x, uint32_t y) {
  const size_t i = size_t(y) * cube.edgeLength() + x;
  return Vector3{cube.face(f).channel(0)[i], cube.face(f).channel(1)[i], cube.face(f).channel(2)[i]};
}

void expectColour(const Vector3& got, const Vector3& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(AngularFilter, ConstantTableIsTheSolidAngleMeanOverTheCone) {
  CubeSurface cube = randomHdrCube(12, 7);
  cube.body()->allocateTexelTable();
  const CubeSurface::Private& source = *cube.body();
  const TexelTable& table = *source.texelTable;
  // The weight is 0.5 rather than 1 so that a result not divided by its weight sum would come out
  // at half the brightness.
  const std::vector<float> filterTable(64, 0.5f);
  struct Case {
    const char* name;
    Vector3 dir;
    float coneAngle;
  };
  const Case cases[] = {
      {"face centre, narrow", normalised(0, 0, 1), 0.2f},
      {"face edge", normalised(1, 0.9f, 0.1f), 0.6f},
      {"cube corner", normalised(-1, 1, -1), 1.0f},
      {"off axis, nearly a hemisphere", normalised(0.3f, -1, 0.45f), 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every texel of every face, with the filter's own float cone test.
    double sum = 0, r = 0, g = 0, b = 0;
    for (int f = 0; f < 6; f++)
      for (uint32_t y = 0; y < 12; y++)
        for (uint32_t x = 0; x < 12; x++) {
          // The comparison is strict and in float because a texel close to the rim of the cone
          // must be counted here exactly when the filter counts it; one texel more or less would
          // exceed the tolerance.
          if (!(dot(c.dir, table.direction(f, x, y)) > cosf(c.coneAngle))) continue;
          const double w = table.solidAngle(f, x, y);
          const Vector3 t = texelColour(cube, f, x, y);
          sum += w;
          r += w * t.x;
          g += w * t.y;
          b += w * t.z;
        }
    ASSERT_GT(sum, 0.0);
    const Vector3 got = applyAngularFilter(source, c.dir, c.coneAngle, filterTable.data(), 64);
    EXPECT_NEAR(got.x, r / sum, 1e-4 * r / sum);
    EXPECT_NEAR(got.y, g / sum, 1e-4 * g / sum);
    EXPECT_NEAR(got.z, b / sum, 1e-4 * b / sum);
  }
}

TEST(AngularFilter, GivesTheTexelUnderTheDirection) {
  const CubeSurface cube = labelledCube(8);
  const CubeSurface::Private& source = *cube.body();
  // Weight 1 only where the cosine is at least 0.998 (within 0.063 rad): at
  // an edge of 8 the nearest texel centres, two corner texels across a face
  // edge, are 0.11 rad apart.
  std::vector<float> peaked(1000, 0.0f);
  for (int k = 997; k < 1000; k++) peaked[k] = 1.0f;
  const std::vector<float> zeros(16, 0.0f);
  struct Case {
    const char* name;
    const std::vector<float>* table;
    float coneAngle;
    // Must stay below 0.5, or the direction would fall in the neighbouring texel. An offset of 0.2
    // is 0.2 * 2 / 8 = 0.05 on the face plane, inside the 0.063 rad of the peaked table. An offset
    // of 0.4 leaves every centre outside the cone of 0.01 rad.
    float du;  // offset from the texel centre along the face's u axis, in texels
  };
  const Case cases[] = {
      {"peaked table, texel centre", &peaked, 0.5f, 0.0f},
      {"peaked table, off centre", &peaked, 0.5f, 0.2f},
      // No weight: the colour of the nearest texel, not 0 / 0.
      {"zero table", &zeros, 0.5f, 0.3f},
      {"cone between texel centres", &peaked, 0.01f, 0.4f},
  };
  struct Texel {
    int f;
    uint32_t x, y;
  };
  for (const Case& c : cases) {
    // Texels (0, 7) and (7, 0) are face corners, where the cone of 0.5 rad reaches onto
    // neighbouring faces.
    for (const Texel& t : {Texel{0, 3, 4}, Texel{2, 0, 7}, Texel{5, 7, 0}, Texel{4, 6, 1}}) {
      SCOPED_TRACE(testing::Message() << c.name << ", face " << t.f << " texel " << t.x << ", " << t.y);
      // Maps texel centres to -1..1 across the face: x = 3 without offset gives 3.5 * 2 / 8 - 1 =
      // -0.125.
      const float u = (float(t.x) + 0.5f + c.du) * 2.0f / 8.0f - 1.0f;
      const float v = (float(t.y) + 0.5f) * 2.0f / 8.0f - 1.0f;
      const FaceAxes& a = faceAxes[t.f];
      const Vector3 dir = normalised(a.n.x + u * a.u.x + v * a.v.x, a.n.y + u * a.u.y + v * a.v.y,
                                     a.n.z + u * a.u.z + v * a.v.z);
      const Vector3 got = applyAngularFilter(source, dir, c.coneAngle, c.table->data(), uint32_t(c.table->size()));
      expectColour(got, texelColour(cube, t.f, t.x, t.y));
    }
  }
  // Faces of one texel are never scanned: their weight sum is always 0.
  CubeSurface tiny = constantCube(1, 2.0f, 3.0f, 4.0f);
  tiny.body()->allocateTexelTable();
  expectColour(applyAngularFilter(*tiny.body(), normalised(1, 2, 3), 1.0f, peaked.data(), 1000), {2.0f, 3.0f, 4.0f});
}

TEST(AngularFilter, RefusesAMissingTable) {
  const CubeSurface cube = labelledCube(4);
  const float one = 1.0f;
  const Vector3 dir{0, 0, 1};
  // Each call breaks one condition only: a null table with a valid size, then a valid pointer with
  // size 0.
  EXPECT_THROW(applyAngularFilter(*cube.body(), dir, 0.5f, nullptr, 8), AssertException);
  EXPECT_THROW(applyAngularFilter(*cube.body(), dir, 0.5f, &one, 0), AssertException);
}

TEST(AngularFilter, TaskWritesTheColourOfItsTexelOnly) {
  const CubeSurface source = labelledCube(6);
  std::vector<float> ramp(32);
  for (int k = 0; k < 32; k++) ramp[k] = float(k) / 31.0f;
  struct Case {
    int texelId;
    int face;
    uint32_t x, y;
    EdgeFixup fixup;
  };
  // Result edge 3: nine texels per face.
  const Case cases[] = {
      {0, 0, 0, 0, EdgeFixup_None},
      {23, 2, 2, 1, EdgeFixup_None},
      {31, 3, 1, 1, EdgeFixup_Warp},
      {53, 5, 2, 2, EdgeFixup_None},  // the last texel of face 5
  };
  // Source colours are at least 1 and the weights are not negative, so no filtered colour can
  // equal this marker.
  const float untouched = -1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "texel " << c.texelId);
    CubeSurface result = makeCube(3, [=](int, uint32_t, uint32_t, int) { return untouched; });
    AngularFilterContext context{source.body(), result.body(), 0.8f, ramp.data(), 32, c.fixup};
    ApplyAngularFilterTask(context, c.texelId);
    const Vector3 want = applyAngularFilter(*source.body(), texelDirection(c.face, c.x, c.y, 3, c.fixup), 0.8f,
                                            ramp.data(), 32);
    for (int f = 0; f < 6; f++)
      for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 3; x++) {
          const bool target = f == c.face && x == c.x && y == c.y;
          // The fourth channel keeps the marker even in the target texel, as the task writes
          // colour only.
          const float wanted[4] = {target ? want.x : untouched, target ? want.y : untouched,
                                   target ? want.z : untouched, untouched};
          for (int ch = 0; ch < 4; ch++)
            EXPECT_EQ(result.face(f).channel(ch)[y * 3 + x], wanted[ch])
                << "face " << f << " texel " << x << ", " << y << " channel " << ch;
        }
  }
}

}  // namespace
