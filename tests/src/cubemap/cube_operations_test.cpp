/*
 * Checks cube operations on small synthetic cubes whose right answers can be worked out by hand:
 * range, average, clamping, gamma, folding and unfolding, sampling and resampling. Most tests walk
 * a table of cases, with SCOPED_TRACE naming the one that failed. Copies of a cube share one body,
 * which also holds a texel table made on first need. Several tests therefore call average() first,
 * so that there is a table, and then compare body and table pointers to see whether an operation
 * detached, kept or dropped them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

#include "Lib/Core/exc_util.h"
#include "src/cubemap/cube_surface.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;
using cube_test::constantCube;
using cube_test::makeCube;

namespace {

// Texel (x, y) of face f holds 1000 f + 10 y + x + 1 + c in channel c.
CubeSurface labelledCube(uint32_t edge) {
  // Within a channel the labels are distinct only up to edge 10: at edge 11, texel (10, 0) would
  // hold the same value as (0, 1), and a swap of the two would go unseen.
  return makeCube(edge, [](int f, uint32_t x, uint32_t y, int c) { return 1000.0f * f + 10.0f * y + x + 1.0f + c; });
}

// Compares by value, so a NaN texel makes a cube differ even from itself. The edges come first
// because n is taken from a alone and also indexes b.
bool sameFaces(const CubeSurface& a, const CubeSurface& b) {
  if (a.edgeLength() != b.edgeLength()) return false;
  const int n = a.edgeLength() * a.edgeLength();
  for (int f = 0; f < 6; f++)
    for (int c = 0; c < 4; c++)
      for (int i = 0; i < n; i++)
        if (a.face(f).channel(c)[i] != b.face(f).channel(c)[i]) return false;
  return true;
}

// Runs op, expecting the failed check of a bad channel: printed, then thrown.
void expectChannelAssertion(const std::function<void()>& op) {
  // EXPECT_THROW lets the function go on after a failure, so GetCapturedStdout() is still reached
  // and ends the capture. A capture left open would break the next one.
  testing::internal::CaptureStdout();
  EXPECT_THROW(op(), AssertException);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Assertion `channel >= 0 && channel <= 3' failed."),
            std::string::npos);
}

TEST(CubeOperations, Range) {
  // Channel 0 holds low everywhere but high on one texel; channel c adds 10 c.
  auto cube = [](float low, float high) {
    // y is ignored, so high fills a column of three texels on face 2. For channel 3 the offset is
    // 30, which turns -2 and 3 into the 28 and 33 expected below.
    return makeCube(3, [=](int f, uint32_t x, uint32_t, int c) { return (f == 2 && x == 1 ? high : low) + 10.0f * c; });
  };
  struct Case {
    const char* name;
    CubeSurface cube;
    int channel;
    float wantMin, wantMax;
  };
  // The one-signed cases catch a minimum or maximum that starts at 0 instead of at a texel or an
  // extreme. With no texels the result is an inverted interval, its minimum above its maximum.
  const Case cases[] = {
      {"mixed signs", cube(-2.0f, 3.0f), 0, -2.0f, 3.0f},
      {"all negative", cube(-2.0f, -1.0f), 0, -2.0f, -1.0f},
      {"all positive", cube(1.0f, 2.0f), 0, 1.0f, 2.0f},
      {"last channel", cube(-2.0f, 3.0f), 3, 28.0f, 33.0f},
      {"empty cube", CubeSurface(), 0, FLT_MAX, -FLT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float lo = 0, hi = 0;
    c.cube.range(c.channel, &lo, &hi);
    EXPECT_EQ(lo, c.wantMin);
    EXPECT_EQ(hi, c.wantMax);
  }
  for (int channel : {-1, 4, 7}) {
    SCOPED_TRACE(channel);
    float lo = 0, hi = 0;
    expectChannelAssertion([&] { cube(0, 1).range(channel, &lo, &hi); });
  }
}

TEST(CubeOperations, Average) {
  struct Case {
    const char* name;
    CubeSurface cube;
    int channel;
    float want;
  };
  // A constant cube averages to its constant whatever the weights, up to rounding. The empty cube
  // must give 0, not the NaN of dividing by a zero weight sum.
  const Case cases[] = {
      {"constant, odd edge", constantCube(5, 2.5f, 0, 0), 0, 2.5f},
      {"constant alpha", constantCube(4, 0, 0, 0), 3, 0.25f},
      {"single texel faces", constantCube(1, 0, 7.0f, 0), 1, 7.0f},
      {"empty cube", CubeSurface(), 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(c.cube.average(c.channel), c.want);
  }
  for (int channel : {-1, 4}) {
    SCOPED_TRACE(channel);
    expectChannelAssertion([&] { constantCube(2, 1, 1, 1).average(channel); });
  }
  // Solid-angle weighting: the texels near the face centres weigh most.
  const CubeSurface centred = makeCube(4, [](int, uint32_t x, uint32_t y, int) {
    return (x == 1 || x == 2) && (y == 1 || y == 2) ? 1.0f : 0.0f;
  });
  // Four of the 16 texels on each face are 1, so an unweighted mean would be exactly 0.25.
  EXPECT_GT(centred.average(0), 0.25f);
}

TEST(CubeOperations, ChangesDetachFromCopies) {
  struct Case {
    const char* name;
    std::function<void(CubeSurface&)> change;
    int edgeAfter;
    float redAfter;
  };
  // Each change must move red away from its starting 4: the clamp cuts it to 3, gamma 2 takes the
  // square root, 2, and the fold brings in 7.
  const Case cases[] = {
      {"clamp", [](CubeSurface& c) { c.clamp(0, 0.0f, 3.0f); }, 4, 3.0f},
      {"toGamma", [](CubeSurface& c) { c.toGamma(2.0f); }, 4, 2.0f},
      {"fold to another edge",
       [](CubeSurface& c) { c.fold(constantCube(2, 7, 7, 7).unfold(CubeLayout_Row), CubeLayout_Row); }, 2, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubeSurface a = constantCube(4, 4.0f, 9.0f, 16.0f);
    a.average(0);  // makes the texel table
    const TexelTable* table = a.body()->texelTable.get();
    ASSERT_NE(table, nullptr);
    const CubeSurface b = a;
    c.change(a);
    EXPECT_EQ(a.edgeLength(), c.edgeAfter);
    EXPECT_EQ(a.face(5).channel(0)[0], c.redAfter);
    // b still holds the old table, so its address cannot have been reused, and a differing pointer
    // proves that a no longer refers to it.
    EXPECT_NE(a.body()->texelTable.get(), table);
    EXPECT_TRUE(sameFaces(b, constantCube(4, 4.0f, 9.0f, 16.0f)));
    EXPECT_EQ(b.body()->texelTable.get(), table);
  }
  // Unshared, fold keeps the table while the edge stays and drops it when it changes.
  CubeSurface cube = labelledCube(4);
  cube.average(0);
  cube.fold(labelledCube(4).unfold(CubeLayout_Column), CubeLayout_Column);
  EXPECT_NE(cube.body()->texelTable, nullptr);
  cube.fold(labelledCube(2).unfold(CubeLayout_Column), CubeLayout_Column);
  EXPECT_EQ(cube.body()->texelTable, nullptr);
}

TEST(CubeOperations, UnfoldAndFoldRoundTrip) {
  struct Case {
    const char* name;
    CubeLayout layout;
    int columns, rows;
    // Block position of each face in the image, in units of the edge length.
    int faceColumn[6], faceRow[6];
    bool turnsZNeg;
  };
  const Case cases[] = {
      {"vertical cross", CubeLayout_VerticalCross, 3, 4, {2, 0, 1, 1, 1, 1}, {1, 1, 0, 2, 1, 3}, true},
      {"horizontal cross", CubeLayout_HorizontalCross, 4, 3, {2, 0, 1, 1, 1, 3}, {1, 1, 0, 2, 1, 1}, false},
      {"column", CubeLayout_Column, 1, 6, {0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5}, false},
      {"row", CubeLayout_Row, 6, 1, {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0}, false},
      {"latitude-longitude, as the vertical cross", CubeLayout_LatitudeLongitude, 3, 4, {2, 0, 1, 1, 1, 1},
       {1, 1, 0, 2, 1, 3}, true},
  };
  const int e = 8;
  const CubeSurface cube = labelledCube(e);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface image = cube.unfold(c.layout);
    const int width = c.columns * e;
    ASSERT_EQ(width, image.width());
    ASSERT_EQ(c.rows * e, image.height());
    for (int f = 0; f < 6; f++) {
      const bool turned = f == 5 && c.turnsZNeg;
      for (int y = 0; y < e; y++)
        for (int x = 0; x < e; x++) {
          // A turned face is rotated by 180 degrees. In the vertical cross with e = 8, image texel
          // (0, 0) of face 5 comes from index 63, labelled 5078 in channel 0, and lands at (3 * 8
          // + 0) * 24 + 1 * 8 = 584.
          const int from = turned ? (e - 1 - y) * e + (e - 1 - x) : y * e + x;
          const int to = (c.faceRow[f] * e + y) * width + c.faceColumn[f] * e + x;
          for (int ch = 0; ch < 4; ch++)
            ASSERT_EQ(image.channel(ch)[to], cube.face(f).channel(ch)[from]) << "face " << f << " channel " << ch;
        }
    }
    // Only the crosses have blocks without a face; a row or column is filled completely.
    if (c.columns > 1 && c.rows > 1) {
      for (int ch = 0; ch < 4; ch++) {
        EXPECT_EQ(image.channel(ch)[0], 0.0f);                                 // top-left block
        EXPECT_EQ(image.channel(ch)[size_t(c.rows * e) * width - 1], 0.0f);  // bottom-right block
      }
    }
    // Starts empty, so fold has to find the edge length from the image and undo the turn of face 5
    // itself.
    CubeSurface back;
    back.fold(image, c.layout);
    EXPECT_TRUE(sameFaces(back, cube));
  }
  // Unfolding turns a copy: the cube's own z_neg face stays as it was.
  EXPECT_EQ(cube.face(5).channel(0)[0], 5001.0f);
}

TEST(CubeOperations, FoldRefusesUnknownLayoutsAndSmallImages) {
  auto image = [](int width, int height) {
    Surface s;
    s.setImage(width, height, 1);
    return s;
  };
  struct Case {
    const char* name;
    Surface image;
    CubeLayout layout;
  };
  // Most of the images miss edge 2 by one texel: a vertical cross needs 6 x 8, a horizontal one 8
  // x 6, a column 2 x 12 and a row 12 x 2. The 3 x 3 image cannot hold four rows of even one
  // texel.
  const Case cases[] = {
      {"layout 7", labelledCube(4).unfold(CubeLayout_Row), CubeLayout(7)},
      {"vertical cross without edge", image(3, 3), CubeLayout_VerticalCross},
      {"vertical cross too narrow", image(5, 8), CubeLayout_VerticalCross},
      {"latitude-longitude too narrow", image(5, 8), CubeLayout_LatitudeLongitude},
      {"horizontal cross too low", image(8, 5), CubeLayout_HorizontalCross},
      {"column too short", image(2, 11), CubeLayout_Column},
      {"row too short", image(11, 2), CubeLayout_Row},
      {"null image", Surface(), CubeLayout_Row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubeSurface cube = labelledCube(2);
    cube.average(0);
    const CubeSurface copy = cube;
    const TexelTable* table = cube.body()->texelTable.get();
    cube.fold(c.image, c.layout);
    // A refused fold must not even detach: cube and copy still share one body. Since a write to
    // that body would show in both, the texels are compared with a freshly made cube.
    EXPECT_EQ(cube.body(), copy.body());
    EXPECT_EQ(cube.body()->texelTable.get(), table);
    EXPECT_TRUE(sameFaces(cube, labelledCube(2)));
  }
  EXPECT_TRUE(labelledCube(2).unfold(CubeLayout(7)).isNull());
}

TEST(CubeOperations, SampleAndResample) {
  const CubeSurface faces = makeCube(4, [](int f, uint32_t, uint32_t, int) { return float(f); });
  struct Case {
    Vector3 d;
    float face;
  };
  // Each face holds its own index, so the sample names the face chosen. The directions need not
  // have unit length, and on a tie the later axis wins: (1, 1, 0) gives face 2, not 0, and (0, -1,
  // 1) gives 4, not 3.
  for (const Case& c : {Case{{1, 1, 0}, 2}, Case{{0, 0, -1}, 5}, Case{{-1, 0.5f, 0.2f}, 1}, Case{{0, -1, 1}, 4}})
    EXPECT_EQ(faces.body()->sample(c.d).x, c.face) << c.d.x << ", " << c.d.y << ", " << c.d.z;

  // Resampling at the same edge meets every texel centre exactly.
  const CubeSurface cube = labelledCube(6);
  // Labels reach 5057 in channel 1, where neighbouring floats are about 0.0005 apart, so the
  // tolerance of 1e-3 allows about two rounding steps.
  const CubeSurface same = cube.fastResample(6, EdgeFixup_None);
  for (int f = 0; f < 6; f++)
    for (int i = 0; i < 36; i++) EXPECT_NEAR(same.face(f).channel(1)[i], cube.face(f).channel(1)[i], 1e-3f);
  // The source's alpha is 0.25; the resampled alpha is 1.
  const CubeSurface constant = constantCube(8, 0.75f, 0, 0).fastResample(3, EdgeFixup_Warp);
  for (int f = 0; f < 6; f++)
    for (int i = 0; i < 9; i++) {
      EXPECT_EQ(constant.face(f).channel(0)[i], 0.75f);
      EXPECT_EQ(constant.face(f).channel(3)[i], 1.0f);
    }
}

TEST(CubeOperations, IrradianceFilterOnlyMakesTheTable) {
  const CubeSurface cube = constantCube(4, 1, 1, 1);
  // The result is a null cube, yet the call fills in the texel table of a const cube, visible
  // through body().
  EXPECT_TRUE(cube.irradianceFilter(4, EdgeFixup_None).isNull());
  EXPECT_NE(cube.body()->texelTable, nullptr);
}

}  // namespace
