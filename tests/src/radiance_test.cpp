// The radiance cube maps made in-process from small float cubes, written
// uncompressed (16-bit float) so that every level can be read back exactly.
#include "src/radiance.h"

#include "Lib/Core/exc_util.h"
#include "src/cube_image_data.h"
#include "src/sun_estimate.h"
#include "src/texel_direction.h"
#include "test_support.h"
#include "tests/Core/capture_cout.h"
#include "cube_files.h"

#include <nvtt/dds_reader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using cube_files::Rgba;
using test_support::Lines;
using test_support::TempDir;

// Channels are separate planes stored row by row: texel (5, 9) of a 128 edge is at 9 * 128 + 5 =
// 1157.
float At(const nvtt2::CubeSurface& cube, int face, int channel, int x, int y) {
  return cube.face(face).channel(channel)[static_cast<std::size_t>(y) * cube.edgeLength() + x];
}

// A failed load is recorded but does not stop the test, since a function that returns a value
// cannot use ASSERT; the caller gets the cube as it stands.
nvtt2::CubeSurface Load(const std::string& path, int mip) {
  nvtt2::CubeSurface cube;
  EXPECT_TRUE(cube.load(path.c_str(), mip)) << path << " level " << mip;
  return cube;
}

struct ClampCase {
  float clampMax;
  Rgba low, high;  // expected texels (0, 0) and (1, 0) of every face
};

// Texel (0, 0) of every face is (-2, 3, 7, 9), texel (1, 0) is (10, -0.5, 5, -1).
TEST(ClampCubeFacesTest, ClampsColoursAndKeepsAlpha) {
  const TempDir dir;
  const std::string path = (dir.path() / "cube.dds").u8string();
  ASSERT_TRUE(cube_files::WriteCube(path, 2, 1, [](int, int x, int) {
    return x == 0 ? Rgba{-2.0f, 3.0f, 7.0f, 9.0f} : Rgba{10.0f, -0.5f, 5.0f, -1.0f};
  }));
  // A negative limit switches off both bounds, so -2 stays; otherwise r, g and b are held in
  // 0..clampMax, which for 5 turns (-2, 3, 7) into (0, 3, 5).
  const ClampCase cases[] = {
      {-1.0f, {-2.0f, 3.0f, 7.0f, 9.0f}, {10.0f, -0.5f, 5.0f, -1.0f}},  // no clamp
      {5.0f, {0.0f, 3.0f, 5.0f, 9.0f}, {5.0f, 0.0f, 5.0f, -1.0f}},
      {0.0f, {0.0f, 0.0f, 0.0f, 9.0f}, {0.0f, 0.0f, 0.0f, -1.0f}},  // 0 is a ceiling, not "off"
  };
  for (const ClampCase& c : cases) {
    // Loaded afresh for each case because the clamp works in place; a reused cube would reach the
    // third case already cut to 0..5.
    nvtt2::CubeSurface cube = Load(path, 0);
    ClampCubeFaces(c.clampMax, cube);
    for (int f = 0; f < 6; ++f) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(At(cube, f, k, 0, 0), c.low[k]) << "clamp " << c.clampMax << " face " << f << " channel " << k;
        EXPECT_EQ(At(cube, f, k, 1, 0), c.high[k]) << "clamp " << c.clampMax << " face " << f << " channel " << k;
      }
    }
  }
}

struct RadianceRun {
  float result = 0.0f;
  std::vector<std::string> lines;
};

RadianceRun Generate(const TempDir& dir, const std::string& in, int size, float clampMax) {
  CoutCapture capture;
  RadianceRun run;
  OutputSet outputs;
  run.result = GenerateRadiance(dir.dir() + "debug/", in, dir.dir() + "out.dds", size, false, clampMax, outputs);
  // The file gets its final name only at the commit, and the tests read out.dds after this call; a
  // second call in the same folder replaces the first one's file.
  outputs.Commit();
  run.lines = Lines(capture.Text());
  return run;
}

// r, g, b = 1 + the direction of the texel: any misplaced or mirrored texel shows.
Rgba Gradient(int face, int x, int y, int edge) {
  // Direction components lie in -1..1, so the colours lie in 0..2 and are never negative.
  const CVec3f d = GetTexelDirection(face, x, y, edge);
  return {1.0f + d.x, 1.0f + d.y, 1.0f + d.z, 0.5f};
}

// One shape of base cube and the level expected to feed the result: the smallest one not below the
// requested size, or level 0 if the base itself is too small.
struct SourceCase {
  const char* name;
  int baseEdge, baseLevels;
  // The size printed is the requested 128 even when the chosen level has another edge; only the
  // level number tells the cases apart.
  const char* levelLine;
  bool keepsBase;  // level 0 is the base level itself, else the base filtered to 128
  float tolerance;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class RadianceSourceTest : public testing::TestWithParam<SourceCase> {};

TEST_P(RadianceSourceTest, EveryLevelHasTheEdgeOfTheHeader) {
  const SourceCase& c = GetParam();
  const TempDir dir;
  const std::string base = dir.dir() + "base.dds";
  ASSERT_TRUE(cube_files::WriteCube(base, c.baseEdge, c.baseLevels,
                                    [&c](int f, int x, int y) { return Gradient(f, x, y, c.baseEdge); }));
  const RadianceRun run = Generate(dir, base, 128, -1.0f);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.front(), c.levelLine);

  const std::string out = dir.dir() + "out.dds";
  nvtt::DdsFile file;
  ASSERT_TRUE(file.open(out.c_str()));
  EXPECT_EQ(file.header().width, 128u);
  // 128 halves down to 128 >> 6 = 2; there is no level of one texel.
  EXPECT_EQ(file.levelCount(), 7u);
  EXPECT_EQ(file.faceCount(), 6u);
  nvtt::DdsLevel last;
  // A DDS cube stores each face with all its levels before the next face, so the last level of
  // face 5 ends the file.
  ASSERT_TRUE(file.level(5, 6, last));
  EXPECT_EQ(last.offset + last.size, file.header().fileSize);  // nothing missing, nothing extra

  for (int m = 0; m < 7; ++m) EXPECT_EQ(Load(out, m).edgeLength(), 128 >> m);

  const nvtt2::CubeSurface level0 = Load(out, 0);
  ASSERT_EQ(level0.edgeLength(), 128);
  nvtt2::CubeSurface source;
  // The expectation is read back from the base's own level 1, so the comparison shows that this
  // level is passed through.
  if (c.keepsBase) source = Load(base, 1);
  for (int f = 0; f < 6; ++f) {
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        const Rgba expected = c.keepsBase ? Rgba{At(source, f, 0, x, y), At(source, f, 1, x, y),
                                                 At(source, f, 2, x, y), 0.5f}
                                          : Gradient(f, x, y, 128);
        for (int k = 0; k < 3; ++k) {
          ASSERT_NEAR(At(level0, f, k, x, y), expected[k], c.tolerance)
              << "face " << f << " x " << x << " y " << y << " channel " << k;
        }
        // Alpha is compared only when level 0 is the base's own level, and then exactly; the loop
        // above stops at three channels.
        if (c.keepsBase) {
          ASSERT_EQ(At(level0, f, 3, x, y), 0.5f);
        }
      }
    }
  }

  const nvtt2::CubeSurface level6 = Load(out, 6);
  const nvtt::Surface& zPos = level6.face(4);
  // The returned value is the luminance of the mean z_pos colour on the last, 2 x 2 level; -1
  // means no alpha weighting and a gamma of 1 a plain linear mean.
  EXPECT_NEAR(run.result,
              Luminance(zPos.average(0, -1, 1.0f), zPos.average(1, -1, 1.0f), zPos.average(2, -1, 1.0f)), 1e-3f);
}

// The base of 320 has levels of 320, 160 and 80, so level 1 is the last one not below 128. The
// base of 160 has 160 and 80, and 100 is below 128 from the start, so both use level 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadianceSourceTest,
    testing::Values(
        // Half floats near 2 are 2^-10 apart.
        SourceCase{"BaseTwiceTheSizeKeepsItsLevelOne", 256, 2, "input size 128 (mipmap level 1)", true, 2e-3f},
        // The nearest texel of a 160 or 100 face is up to about 0.02 off in direction.
        SourceCase{"LargerBaseIsFilteredToTheSize", 160, 2, "input size 128 (mipmap level 0)", false, 0.025f},
        SourceCase{"SmallerBaseIsFilteredToTheSize", 100, 2, "input size 128 (mipmap level 0)", false, 0.035f},
        SourceCase{"FilterSourceIsTheSmallestLevelAboveTheSize", 320, 3, "input size 128 (mipmap level 1)", false,
                   0.025f}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// A bright block above the clamp and a negative one below zero, alpha 0.5.
TEST(RadianceClampTest, ClampedSourceGivesEveryLevel) {
  const TempDir dir;
  const std::string base = dir.dir() + "base.dds";
  // A base of exactly 128 becomes level 0 unfiltered, so the blocks' values can be checked for
  // equality.
  ASSERT_TRUE(cube_files::WriteCube(base, 128, 1, [](int f, int x, int y) {
    if (f == 4 && x < 16 && y < 16) return Rgba{100.0f, 50.0f, 25.0f, 0.5f};
    if (f == 1 && x < 16 && y < 16) return Rgba{-4.0f, -4.0f, -4.0f, 0.5f};
    return Rgba{0.5f, 0.5f, 0.5f, 0.5f};
  }));

  struct Case {
    float clampMax, bright, negative;  // level 0 texel (0, 0) of z_pos and of x_neg
    bool bounded;
  };
  // With a limit of 5 the block of 100 becomes 5 and the one of -4 becomes 0; with -1 both pass as
  // they are.
  for (const Case& c : {Case{5.0f, 5.0f, 0.0f, true}, Case{-1.0f, 100.0f, -4.0f, false}}) {
    Generate(dir, base, 128, c.clampMax);
    const std::string out = dir.dir() + "out.dds";
    const nvtt2::CubeSurface level0 = Load(out, 0);
    EXPECT_EQ(At(level0, 4, 0, 0, 0), c.bright) << c.clampMax;
    EXPECT_EQ(At(level0, 1, 0, 0, 0), c.negative) << c.clampMax;
    EXPECT_EQ(At(level0, 4, 3, 0, 0), 0.5f) << c.clampMax;
    float lo = 0.0f, hi = 0.0f;
    for (int m = 0; m < 7; ++m) {
      const nvtt2::CubeSurface level = Load(out, m);
      for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 3; ++k) {
          const float* p = level.face(f).channel(k);
          const std::size_t n = static_cast<std::size_t>(level.edgeLength()) * level.edgeLength();
          lo = std::min(lo, *std::min_element(p, p + n));
          hi = std::max(hi, *std::max_element(p, p + n));
        }
      }
    }
    if (c.bounded) {
      EXPECT_GE(lo, 0.0f);
      EXPECT_LE(hi, 5.0f);
    } else {
      // A weighted mean cannot go past the source's extremes. Equality holds because level 0 keeps
      // both blocks, and an overshoot at a smaller level would break it.
      EXPECT_EQ(lo, -4.0f);
      EXPECT_EQ(hi, 100.0f);
    }
  }
}

// Each face a colour of its own: any mix-up of the face-by-face storage order shows.
TEST(RadianceLayoutTest, FacesKeepTheirColoursAtLevelsZeroAndOne) {
  const TempDir dir;
  const std::string base = dir.dir() + "base.dds";
  auto colour = [](int f) { return Rgba{1.0f + f, 2.0f * f, 8.0f - f, 1.0f}; };
  ASSERT_TRUE(cube_files::WriteCube(base, 128, 1, [&colour](int f, int, int) { return colour(f); }));
  Generate(dir, base, 128, -1.0f);
  const nvtt2::CubeSurface level0 = Load(dir.dir() + "out.dds", 0);
  const nvtt2::CubeSurface level1 = Load(dir.dir() + "out.dds", 1);
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(At(level0, f, k, 5, 9), colour(f)[k]) << "face " << f;
      // Level 1 is filtered, so colours can bleed across face borders; (32, 32) is the middle of
      // the 64 edge, far from the neighbouring faces.
      EXPECT_NEAR(At(level1, f, k, 32, 32), colour(f)[k], 1e-2f) << "face " << f;
    }
  }
}

struct TwinCase {
  const char* name;
  int baseEdge, baseLevels;  // 160: level 0 is the base filtered to 128
};

void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

class RadianceTwinTest : public testing::TestWithParam<TwinCase> {};

// Two calls sharing a twin write what two calls of their own write, byte for
// byte, and print the same lines (timer figures aside), though the second
// cube's levels come from the first call's pass.
TEST_P(RadianceTwinTest, TwinCallsWriteWhatSeparateCallsWrite) {
  const TwinCase& c = GetParam();
  const TempDir dir;
  const std::string base = dir.dir() + "base.dds";
  ASSERT_TRUE(cube_files::WriteCube(base, c.baseEdge, c.baseLevels, [&c](int f, int x, int y) {
    const Rgba g = Gradient(f, x, y, c.baseEdge);
    // The corner block of z_pos, 32 x 32 on the 256 base, exceeds the clamp of 5, so the clamped
    // cube must differ from the unclamped one.
    return f == 4 && x < c.baseEdge / 8 && y < c.baseEdge / 8 ? Rgba{100.0f, 50.0f, 25.0f, 0.5f} : g;
  }));
  const std::string files[] = {"sun.dds", "shadow.dds"};
  auto run = [&](const std::string& out, bool shareTwin) {
    std::filesystem::create_directories(std::filesystem::u8path(out) / "debug");
    CoutCapture capture;
    RadianceTwin twin;
    // Must equal the clamp of the second call and be set before the first, whose pass already
    // makes the clamped levels.
    twin.clampMax = 5.0f;
    RadianceTwin* shared = shareTwin ? &twin : nullptr;
    OutputSet outputs;
    const float sun = GenerateRadiance(out + "debug/sun/", base, out + files[0], 128, false, -1.0f, outputs, shared);
    GenerateRadiance(out + "debug/shadow/", base, out + files[1], 128, false, 5.0f, outputs, shared);
    outputs.Commit();
    std::vector<std::string> lines = Lines(capture.Text());
    for (std::string& line : lines) {
      const std::size_t colon = line.find(": ");
      // Cuts a line such as "name: 12 ms" to "name"; the length test keeps size() - 3 from
      // wrapping around.
      if (line.size() > 3 && line.compare(line.size() - 3, 3, " ms") == 0 && colon != std::string::npos)
        line = line.substr(0, colon);
      // The two runs write to different folders; a common name makes their lines comparable.
      const std::size_t at = line.find(out);
      if (at != std::string::npos) line.replace(at, out.size(), "OUT/");
    }
    // Adds the sun value to the lines so that one comparison covers it too, to six decimals.
    lines.push_back(std::to_string(sun));
    return lines;
  };
  // File names are appended directly, so the slash at the end is needed.
  const std::string apart = dir.dir() + "apart/", together = dir.dir() + "together/";
  const std::vector<std::string> linesApart = run(apart, false);
  const std::vector<std::string> linesTogether = run(together, true);
  EXPECT_EQ(linesTogether, linesApart);
  // Two cubes plus 2 * 6 * 7 = 84 debug files, 86 in all.
  std::vector<std::string> compared(std::begin(files), std::end(files));
  for (const char* cube : {"sun", "shadow"})
    for (int f = 0; f < 6; ++f)
      for (int m = 0; m < 7; ++m)
        compared.push_back(std::string("debug/") + cube + "/radiance_" + kFaceNames[f] + "_face_" + std::to_string(f) +
                           "_mm_" + std::to_string(m) + ".dds");
  for (const std::string& file : compared) {
    const std::string bytes = test_support::ReadText(apart + file);
    // Two empty reads would compare equal and prove nothing.
    ASSERT_FALSE(bytes.empty()) << file;
    // A plain == inside EXPECT_TRUE keeps the binary contents out of a failure message.
    EXPECT_TRUE(bytes == test_support::ReadText(together + file)) << file;
  }
  // If the two cubes were equal, a twin handing out the unclamped levels would go unnoticed.
  EXPECT_FALSE(test_support::ReadText(apart + files[0]) == test_support::ReadText(apart + files[1]));
}

INSTANTIATE_TEST_SUITE_P(Cases, RadianceTwinTest,
                         testing::Values(TwinCase{"BaseLevelIsLevelZero", 256, 2},
                                         TwinCase{"LevelZeroIsFiltered", 160, 1}),
                         [](const testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.name); });

// The level-0 load of a missing cube ends the call; nothing is left of the file.
TEST(RadianceFailureTest, MissingCubeFailsAtLevelZero) {
  const TempDir dir;
  const std::string missing = dir.dir() + "missing.dds";
  CoutCapture capture;
  {
    // The scope drops the uncommitted set before the folder is checked, so that staged files are
    // gone by then.
    OutputSet outputs;
    EXPECT_THROW(GenerateRadiance(dir.dir() + "debug/", missing, dir.dir() + "out.dds", 128, true, -1.0f, outputs),
                 AssertException);
  }
  const std::vector<std::string> lines = Lines(capture.Text());
  ASSERT_EQ(lines.size(), 7u) << capture.Text();
  // The failed load is reported twice, in entries 0 and 2, and does not itself end the call: the
  // filter still prints its lines before the `ok' assertion throws.
  EXPECT_EQ(lines[0], "failed to load " + missing);
  EXPECT_EQ(lines[1], "input size 128 (mipmap level 0)");
  EXPECT_EQ(lines[2], "failed to load " + missing);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "filter mipmap 0 of size 128 width cosine power 1e+06 and angle 0.00371864");
  EXPECT_THAT(lines[5], testing::StartsWith("  cosinePowerFilter: "));
  EXPECT_THAT(lines[6], testing::HasSubstr("Assertion `ok' failed."));

  // Covers the debug folder as well as out.dds: neither may be there after the failure.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
