/*
 * Checks how a lat-long panorama becomes a six-face cube: first the direction through a texel's
 * centre, then the panorama sample taken in that direction. The bilinear sampler, the in-memory
 * resampler and the load from an .hdr file are each tested in turn. Several tests use a ramp
 * panorama whose texels spell their own position, so a wrong sample shows where it was read.
 * Printed lines and assertion messages are checked too, so output is captured around those calls.
 */
#include "src/latlong_input.h"

#include "Lib/Util/ThreadPool.h"
#include "src/texel_direction.h"
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct DirectionCase {
  const char* name;
  int face, x, y, edge;
  float dx, dy, dz;  // before normalisation
};

// gtest finds this by argument-dependent lookup, so a failing case prints its name, not the raw
// bytes of the struct.
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class GetTexelDirectionTest : public testing::TestWithParam<DirectionCase> {};

TEST_P(GetTexelDirectionTest, PointsAtTheTexelCentre) {
  const DirectionCase& c = GetParam();
  const CVec3f d = GetTexelDirection(c.face, c.x, c.y, c.edge);
  // The table holds points on the cube's surface, scaled here to unit length: (1, 0.5, 0.5) has
  // length 1.2247, so XPosFirst expects about (0.816, 0.408, 0.408).
  const float len = std::sqrt(c.dx * c.dx + c.dy * c.dy + c.dz * c.dz);
  EXPECT_NEAR(d.x, c.dx / len, 1e-6f);
  EXPECT_NEAR(d.y, c.dy / len, 1e-6f);
  EXPECT_NEAR(d.z, c.dz / len, 1e-6f);
  EXPECT_NEAR(CVec3f::LengthSq(d), 1.0f, 1e-6f);
}

// Centres: texel (1, 1) of edge 3 is each face's axis. Edges: on edge 2 the
// texel (0, 0) sits at u = v = -1/2 and (1, 0) at u = 1/2, v = -1/2.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetTexelDirectionTest,
    testing::Values(DirectionCase{"XPosCentre", 0, 1, 1, 3, 1, 0, 0}, DirectionCase{"XNegCentre", 1, 1, 1, 3, -1, 0, 0},
                    DirectionCase{"YPosCentre", 2, 1, 1, 3, 0, 1, 0}, DirectionCase{"YNegCentre", 3, 1, 1, 3, 0, -1, 0},
                    DirectionCase{"ZPosCentre", 4, 1, 1, 3, 0, 0, 1}, DirectionCase{"ZNegCentre", 5, 1, 1, 3, 0, 0, -1},
                    DirectionCase{"XPosFirst", 0, 0, 0, 2, 1, 0.5f, 0.5f},
                    DirectionCase{"XPosSecond", 0, 1, 0, 2, 1, 0.5f, -0.5f},
                    DirectionCase{"XNegFirst", 1, 0, 0, 2, -1, 0.5f, -0.5f},
                    DirectionCase{"XNegSecond", 1, 1, 0, 2, -1, 0.5f, 0.5f},
                    DirectionCase{"YPosFirst", 2, 0, 0, 2, -0.5f, 1, -0.5f},
                    DirectionCase{"YPosSecond", 2, 1, 0, 2, 0.5f, 1, -0.5f},
                    DirectionCase{"YNegFirst", 3, 0, 0, 2, -0.5f, -1, 0.5f},
                    DirectionCase{"YNegSecond", 3, 1, 0, 2, 0.5f, -1, 0.5f},
                    DirectionCase{"ZPosFirst", 4, 0, 0, 2, -0.5f, 0.5f, 1},
                    DirectionCase{"ZPosSecond", 4, 1, 0, 2, 0.5f, 0.5f, 1},
                    DirectionCase{"ZNegFirst", 5, 0, 0, 2, 0.5f, 0.5f, -1},
                    DirectionCase{"ZNegSecond", 5, 1, 0, 2, -0.5f, 0.5f, -1},
                    // Next to the cube edge of a large face: almost the corner (1, 1, 1) direction.
                    DirectionCase{"ZPosLastTexelOf4096", 4, 4095, 0, 4096, 4095.0f / 4096, 4095.0f / 4096, 1}),
    [](const testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

TEST(GetTexelDirectionTest, KeepsNegativeZeroOnXNeg) {
  const CVec3f d = GetTexelDirection(1, 0, 0, 1);
  // -0 equals 0 in a comparison, hence the separate sign check. The sign decides the sample:
  // atan2(-0, -1) is -pi but atan2(0, -1) is pi, opposite ends of the panorama.
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_TRUE(std::signbit(d.y));
}

TEST(GetTexelDirectionTest, RefusesPositionsOffTheFaceAndUnknownFaces) {
  testing::internal::CaptureStdout();
  EXPECT_THROW(GetTexelDirection(0, 0, 0, 0), AssertException);
  // Row 2 on edge 2 puts v at 2 * 2.5 / 2 - 1 = 1.5, past the face, while u stays at -0.5, so this
  // call trips the v check.
  EXPECT_THROW(GetTexelDirection(0, 0, 2, 2), AssertException);
  EXPECT_THROW(GetTexelDirection(6, 0, 0, 2), AssertException);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, testing::HasSubstr("Assertion `u >= -1.0f && u <= 1.0f' failed."));
  EXPECT_THAT(out, testing::HasSubstr("Assertion `v >= -1.0f && v <= 1.0f' failed."));
  EXPECT_THAT(out, testing::HasSubstr("Assertion `false' failed."));
}

// Texels of a panorama and the view of them that the resampler reads.
struct Panorama {
  // image points into this vector's buffer, so no texels may be added once the view is set, and a
  // copied Panorama would still view the source's texels.
  std::vector<float> rgb;
  LatLongImage image;
};

// Texel (x, y) holds (x, y, 1 + x + 10 y): every sample position can be read back.
Panorama Ramp(int w, int h) {
  Panorama p;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each channel is linear in x and y, so bilinear blending reproduces it at fractional
      // positions too: (1.25, 0.5) gives 1 + 1.25 + 5 = 7.25.
      p.rgb.insert(p.rgb.end(), {static_cast<float>(x), static_cast<float>(y), 1.0f + x + 10.0f * y});
    }
  }
  // Taken after the loop because insert may move the buffer.
  p.image = LatLongImage{w, h, p.rgb.data()};
  return p;
}

TEST(SampleBilinearTest, InterpolatesAndHoldsTheLastColumnAndRow) {
  const Panorama p = Ramp(5, 3);
  EXPECT_THAT(SampleBilinear(p.image, 1.25f, 0.5f), testing::ElementsAre(1.25f, 0.5f, 7.25f, 1.0f));
  // The last texel has no right or lower neighbour; its own value, 1 + 4 + 20 = 25, must come
  // back.
  EXPECT_THAT(SampleBilinear(p.image, 4.0f, 2.0f), testing::ElementsAre(4.0f, 2.0f, 25.0f, 1.0f));
  EXPECT_THAT(SampleBilinear(p.image, 3.5f, 2.0f), testing::ElementsAre(3.5f, 2.0f, 24.5f, 1.0f));
  // No wrap-around: the last column blends with the one before it only.
  EXPECT_THAT(SampleBilinear(p.image, 3.75f, 0.0f), testing::ElementsAre(3.75f, 0.0f, 4.75f, 1.0f));
}

// Size 1: each face is its axis, which the panorama shows at these positions.
TEST(ResampleLatLongTest, SingleTexelFacesSampleTheirAxes) {
  const int w = 5, h = 3;
  const Panorama p = Ramp(w, h);
  CubeImageData data;
  ResampleLatLong(p.image, 1, data, nullptr);
  EXPECT_EQ(data.edgeLen, 1);
  // Longitude runs backwards along the columns, u = (1 - (phi / pi + 1) / 2) * 4: y_pos with phi =
  // pi / 2 lands at 1, y_neg at 3. Row 0 is -z and row 2 is +z, where x and y are zero and only
  // their signs choose the column.
  const float expected[6][2] = {{2, 1}, {4, 1}, {1, 1}, {3, 1}, {2, 2}, {4, 0}};
  for (int face = 0; face < 6; ++face) {
    const float u = expected[face][0], v = expected[face][1];
    EXPECT_THAT(data.faces[face], testing::ElementsAre(u, v, 1.0f + u + 10.0f * v, 1.0f)) << kFaceNames[face];
  }
}

TEST(ResampleLatLongTest, OneRowPanoramaInterpolatesAlongItsRow) {
  const Panorama p = Ramp(9, 1);
  CubeImageData data;
  ResampleLatLong(p.image, 4, data, nullptr);
  for (const auto& face : data.faces) {
    for (std::size_t i = 0; i < face.size(); i += 4) {
      // With a height of 1 the row position is 0 for any direction, so no second row may be
      // blended in.
      EXPECT_EQ(face[i + 1], 0.0f);
      EXPECT_FLOAT_EQ(face[i + 2], 1.0f + face[i]);
      EXPECT_EQ(face[i + 3], 1.0f);
    }
  }
}

TEST(ResampleLatLongTest, PoolGivesTheSameBitsAsOneThread) {
  // An irregular panorama so that every texel's sample differs.
  Panorama p;
  const int w = 37, h = 23;
  for (int i = 0; i < w * h * 3; ++i) p.rgb.push_back(std::sin(i * 0.37f) * 100.0f);
  p.image = LatLongImage{w, h, p.rgb.data()};
  CubeImageData serial, pooled;
  ResampleLatLong(p.image, 33, serial, nullptr);
  ResampleLatLong(p.image, 33, pooled, &GetThreadPool());
  for (int face = 0; face < 6; ++face) {
    ASSERT_EQ(serial.faces[face].size(), 33u * 33u * 4u);
    ASSERT_EQ(pooled.faces[face].size(), serial.faces[face].size());
    // Compared as bytes, since == would let 0 pass for -0; the size checks above keep memcmp
    // within both buffers.
    EXPECT_EQ(std::memcmp(serial.faces[face].data(), pooled.faces[face].data(), serial.faces[face].size() * 4), 0)
        << kFaceNames[face];
  }
}

struct PanoramaCase {
  const char* name;
  int width, height, size;
};

void PrintTo(const PanoramaCase& c, std::ostream* os) { *os << c.name; }

class GetCubeImageDataFromLatLongTest : public testing::TestWithParam<PanoramaCase> {};

TEST_P(GetCubeImageDataFromLatLongTest, ConstantPanoramaGivesConstantFaces) {
  const PanoramaCase& c = GetParam();
  const test_support::TempDir tmp;
  const std::string file = tmp.dir() + "pano.hdr";
  // These colours survive the .hdr format's shared exponent exactly (192, 96 and 48 over 64), so
  // the faces can be compared without a tolerance.
  test_support::WriteConstantSky(file, c.width, c.height, {3.0f, 1.5f, 0.75f});

  CubeImageData data;
  testing::internal::CaptureStdout();
  GetCubeImageDataFromLatLong(file, c.size, data);
  const std::vector<std::string> lines = test_support::Lines(testing::internal::GetCapturedStdout());

  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "num channels 3");
  EXPECT_EQ(lines[1], "size: " + std::to_string(c.width) + " x " + std::to_string(c.height));
  std::string label;
  EXPECT_TRUE(test_support::IsTimerLine(lines[2], label)) << lines[2];
  EXPECT_EQ(label, "transform");
  EXPECT_EQ(data.edgeLen, c.size);
  for (const auto& face : data.faces) {
    ASSERT_EQ(face.size(), static_cast<std::size_t>(c.size) * c.size * 4);
    for (std::size_t i = 0; i < face.size(); i += 4) {
      ASSERT_THAT(std::vector<float>(face.begin() + i, face.begin() + i + 4),
                  testing::ElementsAre(3.0f, 1.5f, 0.75f, 1.0f));
    }
  }
}

// The single-texel panorama scales every position by width - 1 = 0, so each sample lands on (0, 0)
// and has no neighbour to blend with.
INSTANTIATE_TEST_SUITE_P(Cases, GetCubeImageDataFromLatLongTest,
                         testing::Values(PanoramaCase{"TwoToOne", 64, 32, 16}, PanoramaCase{"Square", 20, 20, 7},
                                         PanoramaCase{"SingleTexel", 1, 1, 3},
                                         PanoramaCase{"FacesLargerThanPanorama", 8, 4, 40}),
                         [](const testing::TestParamInfo<PanoramaCase>& info) { return std::string(info.param.name); });

TEST(GetCubeImageDataFromLatLongTest, MissingFileThrowsAndLeavesTheCube) {
  const test_support::TempDir tmp;
  CubeImageData data;
  testing::internal::CaptureStderr();
  EXPECT_THROW(GetCubeImageDataFromLatLong(tmp.dir() + "missing.hdr", 4, data), Exception);
  testing::internal::GetCapturedStderr();
  // -1 is the edge of a cube that was never filled: the load has to fail before the edge is set.
  EXPECT_EQ(data.edgeLen, -1);
}

}  // namespace
