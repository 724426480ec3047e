/*
 * Runs the cube operations on small cubes whose texel values are computed from their position, so
 * that each expected result can be worked out by hand. Copies of a cube are handles that can share
 * texel storage, and several tests pin down which operations write through that sharing and which
 * detach first. Round trips through the folded layouts compare whole cubes, while sampling and
 * averaging are checked on cubes that isolate one property.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "src/cubemap/cube_surface.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;
using cube_test::constantCube;
using cube_test::makeCube;

namespace {

// Texel (x, y) of face f holds 1000 f + 10 y + x + 1 in every channel.
CubeSurface labelledCube(uint32_t edge) {
  // The channel index is added as well: texel (2, 3) of face 1 holds 1033 in channel 0 and 1035 in
  // channel 2. Edges up to 10 keep the texels of a channel distinct, so a moved or turned face
  // shows up.
  return makeCube(edge, [](int f, uint32_t x, uint32_t y, int c) { return 1000.0f * f + 10.0f * y + x + 1.0f + c; });
}

bool sameFaces(const CubeSurface& a, const CubeSurface& b) {
  // Must come first, since the loops index both cubes with the edge of a.
  if (a.edgeLength() != b.edgeLength()) return false;
  const int n = a.edgeLength() * a.edgeLength();
  for (int f = 0; f < 6; f++)
    for (int c = 0; c < 4; c++)
      for (int i = 0; i < n; i++)
        if (a.face(f).channel(c)[i] != b.face(f).channel(c)[i]) return false;
  return true;
}

}  // namespace

TEST(CubeOperations, AverageAndRange) {
  EXPECT_FLOAT_EQ(constantCube(5, 2.5f, 0, 0).average(0), 2.5f);
  // Solid-angle weighting: the texels near the face centres weigh most.
  const CubeSurface centred = makeCube(4, [](int, uint32_t x, uint32_t y, int) {
    return (x == 1 || x == 2) && (y == 1 || y == 2) ? 1.0f : 0.0f;
  });
  // Four of the 16 texels on each face are lit, so an unweighted mean would be exactly 0.25.
  EXPECT_GT(centred.average(0), 0.25f);

  struct Case {
    float low, high, wantMin, wantMax;
  };
  // In the second case every texel is negative, yet the maximum is 0 because it starts there and
  // is only raised.
  for (const Case& c : {Case{-2.0f, 3.0f, -2.0f, 3.0f}, Case{-2.0f, -1.0f, -2.0f, 0.0f}}) {
    const CubeSurface cube =
        makeCube(3, [&](int f, uint32_t x, uint32_t, int) { return f == 2 && x == 1 ? c.high : c.low; });
    float lo = 0, hi = 0;
    cube.range(0, &lo, &hi);
    EXPECT_EQ(lo, c.wantMin);
    EXPECT_EQ(hi, c.wantMax);
  }
  // Both presets differ from the expected results, so a call that left them untouched on a null
  // cube would fail.
  float lo = 0, hi = 1;
  CubeSurface().range(0, &lo, &hi);
  EXPECT_EQ(lo, FLT_MAX);
  EXPECT_EQ(hi, 0.0f);
}

TEST(CubeOperations, GammaDetachesButClampIsShared) {
  CubeSurface a = constantCube(2, 4.0f, 9.0f, 16.0f);
  CubeSurface b = a;
  a.toGamma(2.0f);
  EXPECT_FLOAT_EQ(a.face(0).channel(0)[0], 2.0f);
  EXPECT_FLOAT_EQ(b.face(0).channel(0)[0], 4.0f);
  a.toLinear(2.0f);
  EXPECT_FLOAT_EQ(a.face(3).channel(2)[1], 16.0f);
  CubeSurface c = a;
  // Channel 1 is back at about 9 here, and c was copied beforehand, so reading 5 through c shows
  // that the clamp wrote to shared storage.
  a.clamp(1, 0.0f, 5.0f);
  EXPECT_EQ(c.face(5).channel(1)[2], 5.0f);
  EXPECT_EQ(c.face(5).channel(0)[2], a.face(5).channel(0)[2]);
}

TEST(CubeOperations, UnfoldAndFoldRoundTrip) {
  const CubeSurface cube = labelledCube(8);
  {
    // The cross is three faces wide and four high, hence 24 by 32 for edge 8.
    const Surface cross = cube.unfold(CubeLayout_VerticalCross);
    ASSERT_EQ(cross.width(), 24);
    ASSERT_EQ(cross.height(), 32);
    // z_neg at column 1, row 3, turned by 180 degrees.
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        ASSERT_EQ(cross.channel(0)[(24 + y) * 24 + 8 + x], cube.face(5).channel(0)[(7 - y) * 8 + (7 - x)]);
    for (int c = 0; c < 4; c++) {
      EXPECT_EQ(cross.channel(c)[0], 0.0f);                 // top-left block
      EXPECT_EQ(cross.channel(c)[31 * 24 + 23], 0.0f);      // bottom-right block
    }
    CubeSurface back;
    back.fold(cross, CubeLayout_VerticalCross);
    EXPECT_TRUE(sameFaces(back, cube));
    // The unfolded face stays shared and unturned in the cube.
    EXPECT_EQ(cube.face(5).channel(0)[0], 5001.0f);
  }
  for (CubeLayout layout : {CubeLayout_HorizontalCross, CubeLayout_Column, CubeLayout_Row}) {
    const Surface image = labelledCube(4).unfold(layout);
    CubeSurface back;
    back.fold(image, layout);
    EXPECT_TRUE(sameFaces(back, labelledCube(4))) << "layout " << int(layout);
  }
  const Surface row = labelledCube(4).unfold(CubeLayout_Row);
  EXPECT_EQ(row.width(), 24);
  EXPECT_EQ(row.height(), 4);

  CubeSurface unchanged = labelledCube(2);
  // An unknown layout leaves the cube alone; the row image has edge 4, so a fold that went ahead
  // would change the edge of 2.
  unchanged.fold(row, CubeLayout(7));
  EXPECT_EQ(unchanged.edgeLength(), 2);
  EXPECT_TRUE(cube.unfold(CubeLayout(7)).isNull());
}

TEST(CubeOperations, SampleAndResample) {
  const CubeSurface faces = makeCube(4, [](int f, uint32_t, uint32_t, int) { return float(f); });
  struct Case {
    Vector3 d;
    float face;
  };
  // Two directions lie on a cube edge and fix the tie rule: x against y goes to y, and y against z
  // goes to z.
  for (const Case& c : {Case{{1, 1, 0}, 2}, Case{{0, 0, -1}, 5}, Case{{-1, 0.5f, 0.2f}, 1}, Case{{0, -1, 1}, 4}})
    EXPECT_EQ(faces.body()->sample(c.d).x, c.face) << c.d.x << ", " << c.d.y << ", " << c.d.z;

  // Resampling at the same edge meets every texel centre exactly.
  const CubeSurface cube = labelledCube(6);
  const CubeSurface same = cube.fastResample(6, EdgeFixup_None);
  for (int f = 0; f < 6; f++)
    for (int i = 0; i < 36; i++) EXPECT_NEAR(same.face(f).channel(1)[i], cube.face(f).channel(1)[i], 1e-3f);
  const CubeSurface constant = constantCube(8, 0.75f, 0, 0).fastResample(3, EdgeFixup_Warp);
  for (int f = 0; f < 6; f++)
    for (int i = 0; i < 9; i++) EXPECT_EQ(constant.face(f).channel(0)[i], 0.75f);
}

TEST(CubeOperations, IrradianceFilterOnlyMakesTheTable) {
  const CubeSurface cube = constantCube(4, 1, 1, 1);
  // The result is null, but the call still leaves the texel table in the source's shared body,
  // even through a const handle.
  EXPECT_TRUE(cube.irradianceFilter(4, EdgeFixup_None).isNull());
  EXPECT_NE(cube.body()->texelTable, nullptr);
}
