// The sun estimate on small cube files, and the luminance weights.
#include "src/sun_estimate.h"

#include "Lib/Core/exc_util.h"
#include "src/texel_direction.h"
#include "test_support.h"
#include "tests/Core/capture_cout.h"
#include "cube_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using cube_files::Rgba;
using test_support::TempDir;

struct LuminanceCase {
  float r, g, b, expected;
};

TEST(LuminanceTest, WeighsBlueWithPoint144) {
  // The weights add up to 1.03, not 1, so white gives 1.03. For (2, 1, 0.5) the sum is 0.598 +
  // 0.587 + 0.072 = 1.257. The sun colours expected further down depend on these exact weights.
  const LuminanceCase cases[] = {
      {1.0f, 0.0f, 0.0f, 0.299f}, {0.0f, 1.0f, 0.0f, 0.587f}, {0.0f, 0.0f, 1.0f, 0.144f},
      {1.0f, 1.0f, 1.0f, 1.03f},  {2.0f, 1.0f, 0.5f, 1.257f}, {0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const LuminanceCase& c : cases) {
    EXPECT_FLOAT_EQ(Luminance(c.r, c.g, c.b), c.expected) << c.r << " " << c.g << " " << c.b;
  }
}

struct Texel {
  int face, x, y;
  Rgba colour;
};

struct SunCase {
  const char* name;
  int edge, levels, mip;
  Rgba background;
  std::vector<Texel> texels;  // later entries overwrite earlier ones
  int face, x, y;             // expected texel, at the edge of level `mip`
  CVec3f colour;              // expected colour; the caller's (7, 8, 9) when nothing is bright
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

void PrintTo(const SunCase& c, std::ostream* os) { *os << c.name; }

class EstimateSunTest : public testing::TestWithParam<SunCase> {};

TEST_P(EstimateSunTest, FindsTheBrightestTexel) {
  const SunCase& c = GetParam();
  const TempDir tmp;
  const std::string path = (tmp.path() / "cube.dds").u8string();
  ASSERT_TRUE(cube_files::WriteCube(path, c.edge, c.levels, [&c](int f, int x, int y) {
    Rgba colour = c.background;
    for (const Texel& t : c.texels) {
      if (t.face == f && t.x == x && t.y == y) colour = t.colour;
    }
    return colour;
  }));

  CVec3f colour(7.0f, 8.0f, 9.0f);
  CoutCapture capture;
  const CVec3f dir = EstimateSun(path, c.mip, colour);
  EXPECT_EQ(capture.Text(), "");

  // A cube without level `mip` is read at its smallest.
  const CVec3f expected = GetTexelDirection(c.face, c.x, c.y, c.edge >> std::min(c.mip, c.levels - 1));
  EXPECT_FLOAT_EQ(dir.x, expected.x);
  EXPECT_FLOAT_EQ(dir.y, expected.y);
  EXPECT_FLOAT_EQ(dir.z, expected.z);
  EXPECT_NEAR(colour.x, c.colour.x, 1e-5f * std::fabs(c.colour.x) + 1e-6f);
  EXPECT_NEAR(colour.y, c.colour.y, 1e-5f * std::fabs(c.colour.y) + 1e-6f);
  EXPECT_NEAR(colour.z, c.colour.z, 1e-5f * std::fabs(c.colour.z) + 1e-6f);
}

const Rgba kDim = {0.1f, 0.1f, 0.1f, 1.0f};
const Rgba kBlack = {0.0f, 0.0f, 0.0f, 1.0f};
// Its luminance is 1.257, so scaling to unit luminance gives 2 / 1.257 = 1.59109, 1 / 1.257 =
// 0.795545 and 0.5 / 1.257 = 0.397772.
const Rgba kSun = {2.0f, 1.0f, 0.5f, 1.0f};
const Rgba kWhite = {1.0f, 1.0f, 1.0f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, EstimateSunTest,
    testing::Values(
        SunCase{"SunColourHasUnitLuminance", 8, 1, 0, kDim, {{3, 5, 2, kSun}}, 3, 5, 2,
                CVec3f(1.59109f, 0.795545f, 0.397772f)},
        SunCase{"WhiteIsScaledByOneOver103", 8, 1, 0, kDim, {{5, 7, 0, kWhite}}, 5, 7, 0, CVec3f(0.970874f)},
        SunCase{"PureBlue", 8, 1, 0, kBlack, {{2, 1, 1, {0.0f, 0.0f, 1.0f, 1.0f}}}, 2, 1, 1,
                CVec3f(0.0f, 0.0f, 6.94444f)},
        // Lower face, then lower row, then lower column wins among equals.
        SunCase{"TieKeepsTheFirstInScanOrder", 8, 1, 0, kDim,
                {{3, 0, 0, kSun}, {1, 7, 7, kSun}, {1, 6, 6, kSun}, {1, 5, 6, kSun}}, 1, 5, 6,
                CVec3f(1.59109f, 0.795545f, 0.397772f)},
        // A 2 x 2 block of level 0 is one texel of level 1, the last level.
        SunCase{"MissingLevelTakesTheSmallest", 4, 2, 2, kBlack,
                {{3, 2, 0, kWhite}, {3, 3, 0, kWhite}, {3, 2, 1, kWhite}, {3, 3, 1, kWhite}}, 3, 1, 0,
                CVec3f(0.970874f)},
        SunCase{"BlackSkyKeepsTheCallersColour", 8, 1, 0, kBlack, {}, 0, 0, 0, CVec3f(7.0f, 8.0f, 9.0f)},
        // Every texel as RGBE (1, 1, 1, 1) holds: 1 / its luminance overflows.
        SunCase{"TooDarkToScaleGivesBlack", 8, 1, 0, kBlack, {{2, 3, 4, {2.7e-41f, 2.7e-41f, 2.7e-41f, 1.0f}}}, 2, 3,
                4, CVec3f(0.0f)},
        SunCase{"NegativeSkyKeepsTheCallersColour", 8, 1, 0, {-1.0f, -2.0f, -3.0f, 1.0f}, {}, 0, 0, 0,
                CVec3f(7.0f, 8.0f, 9.0f)},
        SunCase{"NotANumberNeverWins", 8, 1, 0, kDim,
                {{0, 0, 0, {kNaN, kNaN, kNaN, 1.0f}}, {0, 1, 0, {kNaN, 100.0f, 100.0f, 1.0f}}, {4, 2, 3, kWhite}}, 4,
                2, 3, CVec3f(0.970874f)},
        // At level 1 a lone texel is averaged with three dim ones and loses to a 2 x 2 block.
        SunCase{"ReadsTheGivenLevel", 16, 3, 1, kBlack,
                {{0, 3, 3, {2.5f, 2.5f, 2.5f, 1.0f}},
                 {5, 10, 4, kWhite},
                 {5, 11, 4, kWhite},
                 {5, 10, 5, kWhite},
                 {5, 11, 5, kWhite}},
                5, 5, 2, CVec3f(0.970874f)}),
    [](const testing::TestParamInfo<SunCase>& info) { return std::string(info.param.name); });

// A cube that cannot be read is named, and the direction of its empty cube ends the run.
TEST(EstimateSunFailureTest, UnreadableCubeIsReportedThenFailsTheDirectionCheck) {
  const TempDir dir;
  const std::string path = (dir.path() / "missing.dds").u8string();
  CVec3f colour(7.0f, 8.0f, 9.0f);
  CoutCapture capture;
  EXPECT_THROW(EstimateSun(path, 2, colour), AssertException);
  EXPECT_THAT(test_support::Lines(capture.Text()),
              testing::ElementsAre("failed to load " + path, testing::HasSubstr("Assertion `u >= -1.0f")));
  EXPECT_EQ(colour.x, 7.0f);
}

}  // namespace
