// Complete conversions run as a process: the sun estimate, the radiance cube
// maps with their debug faces, and the report.
#include "src/sun_estimate.h"
#include "src/texel_direction.h"
#include "test_support.h"
#include "cube_files.h"

#include <nvtt/dds_reader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::Lines;
using test_support::RunTool;
using test_support::TempDir;
using test_support::ToolRun;

namespace fs = std::filesystem;

// The index into this array is the face number used throughout: the order in which six sky files
// go on the command line, the face argument of `GetTexelDirection`, and the number in the debug
// file names. Reordering the names breaks all three.
const char* const kFaces[6] = {"x_pos", "x_neg", "y_pos", "y_neg", "z_pos", "z_neg"};

// A lat-long sky from the generator; `options` as it takes them, separated by spaces.
void MakeSky(const fs::path& path, const std::string& options) {
  std::vector<std::string> args = {path.u8string()};
  std::istringstream words(options);
  for (std::string word; words >> word;) args.push_back(word);
  const ToolRun run = test_support::RunProgram(ENVCUBE_MAKE_SKY, args, path.parent_path());
  // A fatal assertion leaves only this helper, not the test that called it. The caller goes on to
  // run the tool without a usable sky, and its own status check then ends the test.
  ASSERT_TRUE(run.exited && run.status == 0) << options << "\n" << run.out << run.err;
}

// The three numbers after `label` in the report.
std::vector<float> Reported(const std::string& out, const std::string& label, std::size_t count) {
  for (const std::string& line : Lines(out)) {
    if (line.rfind(label, 0) != 0) continue;
    std::istringstream in(line.substr(label.size()));
    std::vector<float> values(count);
    for (float& v : values) in >> v;
    // Too few numbers, or text where a number should be, sets the fail bit and ends in the failure
    // below.
    if (in.fail()) break;
    return values;
  }
  ADD_FAILURE() << "no line \"" << label << "\" with " << count << " numbers in:\n" << out;
  // The function returns a value, so it can only record a non-fatal failure. The result still has
  // `count` elements, so callers may index it, and NAN makes their near and equality checks fail
  // too.
  return std::vector<float>(count, NAN);
}

// Divides by the length of `a` only, so `b` must already have unit length. The cap at 1 is needed
// because rounding can push the cosine of two nearly equal directions just above 1, where acos
// gives NAN.
float AngleBetween(const std::vector<float>& a, const CVec3f& b) {
  const float len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return std::acos(std::min(1.0f, (a[0] * b.x + a[1] * b.y + a[2] * b.z) / len));
}

constexpr float kPi = 3.14159265f;

// `sun` need not have unit length: it goes to the generator as given and is normalised only for
// the comparison.
struct SunCase {
  const char* name;
  CVec3f sun;
};

// GoogleTest finds this overload through the namespace of the type and uses it to show the
// parameter in failure messages; without it the struct would appear as raw bytes.
void PrintTo(const SunCase& c, std::ostream* os) { *os << c.name; }

class KnownSunTest : public testing::TestWithParam<SunCase> {};

// A dim uniform sky with a disc of colour (2, 1, 0.5) x 1024, radius 5 degrees.
TEST_P(KnownSunTest, ReportsTheDiscDirectionAndColour) {
  const SunCase& c = GetParam();
  const TempDir cwd;
  std::ostringstream options;
  options << "width 512 height 256 uniform 0.05 0.05 0.05 color 2048 1024 512 radius 5 sun " << c.sun.x << " "
          << c.sun.y << " " << c.sun.z;
  MakeSky(cwd.path() / "sky.hdr", options.str());
  const ToolRun run = RunTool({"skySize", "128", "envSize", "128", "sky.hdr"}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  const std::vector<float> dir = Reported(run.out, "  sun dir: ", 3);
  // Checked apart from the angle, because `AngleBetween` divides the length out and would accept a
  // direction that is not normalised.
  EXPECT_NEAR(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]), 1.0f, 1e-5f);
  const float texel = (kPi / 2.0f) / 32.0f;  // a level-2 texel of a 128 cube, at most
  // The limit is 2 * 0.049 = 0.098 rad, or 5.6 degrees, slightly more than the disc's radius of 5
  // degrees. The texels of the disc are equally bright, so whichever of them is picked has to
  // pass.
  EXPECT_LT(AngleBetween(dir, CVec3f::Normalize(c.sun)), 2.0f * texel)
      << dir[0] << " " << dir[1] << " " << dir[2];
  // The expected values keep the disc's ratio 2 : 1 : 0.5, each divided by the luminance 1.257 of
  // that colour: 2 / 1.257 = 1.59109. The factor 1024 cancels out.
  EXPECT_THAT(Reported(run.out, "  sun color norm.: ", 3),
              testing::Pointwise(testing::FloatNear(1e-5f), std::vector<float>{1.59109f, 0.795545f, 0.397772f}));
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KnownSunTest,
                         testing::Values(SunCase{"Zenith", CVec3f(0, 0, 1)}, SunCase{"PlusX", CVec3f(1, 0, 0)},
                                         SunCase{"PlusY", CVec3f(0, 1, 0)},
                                         // Longitude 177 degrees: the disc crosses the panorama's seam.
                                         SunCase{"NearTheSeam", CVec3f(-1.0f, 0.05f, 0.2f)},
                                         SunCase{"Oblique", CVec3f(0.6f, -0.4f, -0.5f)}),
                         [](const testing::TestParamInfo<SunCase>& info) { return std::string(info.param.name); });

// The parameter is a face number, an index into `kFaces`.
class SixFaceSunTest : public testing::TestWithParam<int> {};

// A bright 8 x 8 block at the centre of one 64-texel face (unchanged by the
// faces' quarter turns) covers the four central texels of level 2; the first
// of them in scan order is the sun.
TEST_P(SixFaceSunTest, ReportsTheTexelOfThatFace) {
  const int sunFace = GetParam();
  const TempDir cwd;
  std::vector<std::string> args = {"envSize", "128"};
  for (int f = 0; f < 6; ++f) {
    const std::string name = std::string("sky_") + kFaces[f] + ".hdr";
    test_support::WriteSky((cwd.path() / name).u8string(), 64, 64, [f, sunFace](int x, int y) {
      // Two halvings map texels 28 to 35 onto 28 / 4 = 7 to 35 / 4 = 8. The block is aligned to
      // multiples of 4, so no level 2 texel mixes sun and sky.
      const bool sun = f == sunFace && x >= 28 && x < 36 && y >= 28 && y < 36;
      return sun ? test_support::Rgb{2048, 1024, 512} : test_support::Rgb{0.05f, 0.05f, 0.05f};
    });
    args.push_back(name);
  }
  const ToolRun run = RunTool(args, cwd.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Level 2 of a 64-texel face has an edge of 64 / 4 = 16. Of the tied texels (7, 7), (8, 7), (7,
  // 8) and (8, 8), the first is expected. Since the exact texel is known, the tolerance is only
  // rounding, unlike in `KnownSunTest`.
  const CVec3f expected = GetTexelDirection(sunFace, 7, 7, 16);
  EXPECT_THAT(Reported(run.out, "  sun dir: ", 3),
              testing::Pointwise(testing::FloatNear(2e-6f), std::vector<float>{expected.x, expected.y, expected.z}));
  EXPECT_THAT(Reported(run.out, "  sun color norm.: ", 3),
              testing::Pointwise(testing::FloatNear(1e-5f), std::vector<float>{1.59109f, 0.795545f, 0.397772f}));
}

INSTANTIATE_TEST_SUITE_P(Faces, SixFaceSunTest, testing::Values(1, 3, 4),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kFaces[info.param]); });

// Largest decoded value over all faces and levels, or -1 when a level cannot be decoded.
float DecodedMaximum(const nvtt::DdsFile& file) {
  float maximum = 0.0f;
  for (uint64_t f = 0; f < 6; ++f) {
    for (uint32_t m = 0; m < file.levelCount(); ++m) {
      cube_files::Level level;
      if (!cube_files::DecodeLevel(file, f, m, level)) return -1.0f;
      maximum = std::max(maximum, *std::max_element(level.rgb.begin(), level.rgb.end()));
    }
  }
  return maximum;
}

// One run of the default generated sky (sun colour (2, 1, 0.5) x 5000) at
// sky size 256 and environment size 128, shared by the tests of its outputs.
class SampleRunTest : public testing::Test {
 protected:
  // Runs once, before the first test of the suite. The sky lies in a subdirectory and is named by
  // a relative path, so the report shows paths such as "sky/sun.dds" that do not depend on the
  // temporary directory.
  static void SetUpTestSuite() {
    s_cwd = new TempDir;
    fs::create_directories(s_cwd->path() / "sky");
    MakeSky(s_cwd->path() / "sky/pano.hdr", "width 512 height 256");
    s_run = new ToolRun(RunTool({"skySize", "256", "envSize", "128", "sky/pano.hdr"}, s_cwd->path()));
  }
  static void TearDownTestSuite() {
    delete s_run;
    delete s_cwd;
  }
  // The status is checked before each test, so a failed run shows the tool's own output in every
  // test instead of a series of missing files.
  void SetUp() override { ASSERT_EQ(s_run->status, 0) << s_run->out << s_run->err; }

  // The tool writes its results beside the input file, hence the "sky" directory.
  static fs::path Out(const std::string& name) { return s_cwd->path() / "sky" / name; }

  static TempDir* s_cwd;
  static ToolRun* s_run;
};

TempDir* SampleRunTest::s_cwd = nullptr;
ToolRun* SampleRunTest::s_run = nullptr;

TEST_F(SampleRunTest, RadianceCubesAreBc6CubesOfSevenLevels) {
  for (const char* name : {"sun.dds", "shadow.dds"}) {
    nvtt::DdsFile file;
    ASSERT_TRUE(file.open(Out(name).u8string().c_str())) << name;
    EXPECT_EQ(file.header().width, 128u) << name;
    EXPECT_EQ(file.header().height, 128u) << name;
    EXPECT_EQ(file.levelCount(), 7u) << name;
    EXPECT_EQ(file.faceCount(), 6u) << name;
    EXPECT_EQ(file.texelFormat(), 10) << name;  // BC6H unsigned
    EXPECT_TRUE(file.header().hasDx10) << name;
    nvtt::DdsLevel last;
    // The chain stops at an edge of 128 >> 6 = 2, not at 1. Face 5, level 6 is the last piece of
    // data, so its end must equal the file size: nothing is missing and nothing follows it.
    ASSERT_TRUE(file.level(5, 6, last)) << name;
    EXPECT_EQ(last.width, 2u) << name;
    EXPECT_EQ(last.offset + last.size, file.header().fileSize) << name;
  }
}

// Every debug file is one face level, with the same blocks as that face level of the cube.
TEST_F(SampleRunTest, DebugFilesAreTheFaceLevelsOfTheirCube) {
  for (const char* cube : {"sun", "shadow"}) {
    const fs::path dir = Out("debug") / cube;
    nvtt::DdsFile whole;
    ASSERT_TRUE(whole.open(Out(std::string(cube) + ".dds").u8string().c_str()));
    std::vector<std::string> expectedNames, names;
    // Listing the directory lets the final comparison catch surplus files as well as absent ones;
    // 6 faces of 7 levels make 42 names.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().u8string());
    for (int f = 0; f < 6; ++f) {
      for (uint32_t m = 0; m < 7; ++m) {
        const std::string name = std::string("radiance_") + kFaces[f] + "_face_" + std::to_string(f) + "_mm_" +
                                 std::to_string(m) + ".dds";
        expectedNames.push_back(name);
        nvtt::DdsFile debug;
        ASSERT_TRUE(debug.open((dir / name).u8string().c_str())) << name;
        EXPECT_EQ(debug.faceCount(), 1u) << name;
        EXPECT_EQ(debug.levelCount(), 1u) << name;
        cube_files::Level faceLevel, debugLevel;
        ASSERT_TRUE(cube_files::DecodeLevel(whole, f, m, faceLevel)) << cube << " " << name;
        ASSERT_TRUE(cube_files::DecodeLevel(debug, 0, 0, debugLevel)) << cube << " " << name;
        EXPECT_EQ(debugLevel.width, 128u >> m) << name;
        EXPECT_EQ(debugLevel.height, 128u >> m) << name;
        EXPECT_EQ(debugLevel.rgb, faceLevel.rgb) << cube << " " << name;
      }
    }
    // Both lists need sorting: directory iteration has no defined order, and the expected names
    // are built in face order, where "x_pos" comes before "x_neg".
    std::sort(expectedNames.begin(), expectedNames.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expectedNames) << cube;
  }
}

// The sun is far above 5. A BC6H block mixing the clamped disc with sky may use
// 7-bit endpoints, whose rounding near 5.0 reaches about half a unit (10%).
TEST_F(SampleRunTest, ShadowCubeIsClampedAndSunCubeKeepsTheSun) {
  nvtt::DdsFile sun, shadow;
  ASSERT_TRUE(sun.open(Out("sun.dds").u8string().c_str()));
  ASSERT_TRUE(shadow.open(Out("shadow.dds").u8string().c_str()));
  const float shadowMax = DecodedMaximum(shadow);
  EXPECT_GT(shadowMax, 4.5f);
  EXPECT_LE(shadowMax, 5.0f * 1.1f);
  // The disc's red value is 2 * 5000 = 10000 in the sky. The bound leaves room for what resampling
  // and filtering take off the peak, yet is far above the clamp at 5.
  EXPECT_GT(DecodedMaximum(sun), 1000.0f);
}

TEST_F(SampleRunTest, TemporaryCubeIsRemoved) {
  // The report does list "tmp_skybox.dds" as written, so it has to exist during the run and be
  // gone afterwards.
  EXPECT_FALSE(fs::exists(Out("tmp_skybox.dds")));
  EXPECT_TRUE(fs::exists(Out("skybox.dds")));
}

// Every number of the line as "#".
std::string NumbersHidden(const std::string& line) {
  std::string shape;
  for (std::size_t i = 0; i < line.size();) {
    const bool sign = (line[i] == '-' || line[i] == '+') && i + 1 < line.size() && std::isdigit(line[i + 1]);
    // A digit right after a letter belongs to a word and is kept. A sign counts as part of the
    // number only if a digit follows, which leaves the hyphen of "z-pos" alone.
    const bool starts = (std::isdigit(line[i]) || sign) && (i == 0 || !std::isalnum(line[i - 1]));
    if (!starts) {
      shape += line[i++];
      continue;
    }
    // Steps over the first digit or sign; the loop then takes whatever can continue the number,
    // exponent included, so that "1e-05" gives one "#" and not two.
    ++i;
    while (i < line.size() && (std::isdigit(line[i]) || std::strchr(".eE+-", line[i]))) ++i;
    shape += '#';
  }
  return shape;
}

// Timer readings and measured values vary; everything else of the report is fixed.
std::vector<std::string> Normalized(const std::string& out) {
  std::vector<std::string> lines;
  for (std::string line : Lines(out)) {
    const bool timer = line.size() > 3 && line.compare(line.size() - 3, 3, " ms") == 0;
    bool measured = false;
    for (const char* label : {"  face z-pos: ", "  sun dir: ", "  sun color norm.: ", "  ref. brightness: "}) {
      measured = measured || line.rfind(label, 0) == 0;
    }
    // Only these lines lose their numbers. Sizes, level numbers, cosine powers and angles stay and
    // are compared exactly.
    lines.push_back(timer || measured ? NumbersHidden(line) : line);
  }
  return lines;
}

// The report lines for one radiance cube. `debugDir` must end with a slash, as the file name is
// appended directly.
std::vector<std::string> RadianceLines(const std::string& debugDir, const std::string& outFile) {
  // The power falls by a factor of 10 per level, and the angle is where cos(angle)^power drops to
  // 0.001: acos(0.001) = 1.5698 for power 1, acos(0.001^(1/10)) = 1.04583 for power 10. The
  // numbers have six significant digits, which is why 1000000 reads 1e+06 but 100000 is written
  // out.
  const char* const levels[7] = {
      "filter mipmap 0 of size 128 width cosine power 1e+06 and angle 0.00371864",
      "filter mipmap 1 of size 64 width cosine power 100000 and angle 0.0117544",
      "filter mipmap 2 of size 32 width cosine power 10000 and angle 0.0371645",
      "filter mipmap 3 of size 16 width cosine power 1000 and angle 0.117404",
      "filter mipmap 4 of size 8 width cosine power 100 and angle 0.367428",
      "filter mipmap 5 of size 4 width cosine power 10 and angle 1.04583",
      "filter mipmap 6 of size 2 width cosine power 1 and angle 1.5698",
  };
  // The sky cube has edge 256, so its level 1, with 256 / 2 = 128, matches the environment size
  // and serves as the filter's input.
  std::vector<std::string> lines = {"input size 128 (mipmap level 1)"};
  for (const char* level : levels) {
    lines.insert(lines.end(), {"", level, "  cosinePowerFilter: # ms", "  face z-pos: avg. lum. # (#, #, #)"});
  }
  // The debug files are reported after all levels are filtered, face by face with the levels
  // inside.
  for (int f = 0; f < 6; ++f) {
    for (int m = 0; m < 7; ++m) {
      lines.push_back("DEBUG: wrote " + debugDir + "radiance_" + kFaces[f] + "_face_" + std::to_string(f) + "_mm_" +
                      std::to_string(m) + ".dds");
    }
  }
  lines.insert(lines.end(), {"compress: # ms", "wrote " + outFile + " 128 x 128"});
  return lines;
}

TEST_F(SampleRunTest, ConsoleReportFollowsTheSteps) {
  std::vector<std::string> expected = {"INPUT",
                                       "",
                                       "sky/pano.hdr (latlong assumed)",
                                       "num channels 3",
                                       "size: 512 x 256",
                                       "transform: # ms",
                                       "",
                                       "SKYBOX",
                                       "",
                                       "size: 256",
                                       "mipmap levels: 7",
                                       "process: # ms",
                                       "wrote sky/skybox.dds",
                                       "",
                                       "RADIANCE",
                                       "",
                                       "size: 128",
                                       "process: # ms",
                                       "wrote sky/tmp_skybox.dds"};
  // The cubes must come in this order, sun first: the indices into the luminance readings below
  // rely on it.
  for (const char* cube : {"sun", "shadow"}) {
    const std::vector<std::string> lines =
        RadianceLines(std::string("sky/debug/") + cube + "/", std::string("sky/") + cube + ".dds");
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  expected.insert(expected.end(), {"", "estimated parameters", "  sun dir: # # #", "  sun color norm.: # # #",
                                   "  ref. brightness: #"});
  EXPECT_EQ(Normalized(s_run->out), expected);
  EXPECT_EQ(s_run->err, "");

  // The reference brightness is that of the last level of "sun.dds", not "shadow.dds".
  std::vector<float> zPosLevel6;
  for (const std::string& line : Lines(s_run->out)) {
    // The label is 24 characters long, and stof stops at the space before the bracket, so this
    // reads the average luminance alone.
    if (line.rfind("  face z-pos: avg. lum. ", 0) == 0) zPosLevel6.push_back(std::stof(line.substr(24)));
  }
  // The vector holds the readings of all levels of both cubes, 2 * 7 = 14. Index 6 is the last
  // level of the sun cube, index 13 that of the shadow cube.
  ASSERT_EQ(zPosLevel6.size(), 14u);
  EXPECT_EQ(Reported(s_run->out, "  ref. brightness: ", 1)[0], zPosLevel6[6]);
  EXPECT_GT(zPosLevel6[6], zPosLevel6[13]);  // the clamp dims the shadow cube's sun
}

// `args` holds the options that precede the sky files. `levelLine` is the report line naming the
// filter's input. A `faceEdge` of 0 selects the lat-long sky.
struct ConstantCase {
  const char* name;
  std::vector<std::string> args;
  uint32_t edge;  // of the radiance cubes
  const char* levelLine;
  int sunEdge;  // level 2 of the temporary cube
  int faceEdge;  // six faces of this edge instead of a 64 x 32 lat-long sky
};

void PrintTo(const ConstantCase& c, std::ostream* os) { *os << c.name; }

class ConstantSkyTest : public testing::TestWithParam<ConstantCase> {};

// A constant sky: every level of both cubes is that colour, the reference
// brightness its luminance, and all texels tie for the sun.
TEST_P(ConstantSkyTest, GivesConstantCubesOfTheHeadersEdge) {
  const ConstantCase& c = GetParam();
  const TempDir cwd;
  const test_support::Rgb colour = {0.25f, 0.5f, 1.0f};  // exact in RGBE and in half floats
  std::vector<std::string> args = c.args;
  if (c.faceEdge > 0) {
    for (const char* face : kFaces) {
      const std::string name = std::string("sky_") + face + ".hdr";
      test_support::WriteConstantSky((cwd.path() / name).u8string(), c.faceEdge, c.faceEdge, colour);
      args.push_back(name);
    }
  } else {
    test_support::WriteConstantSky((cwd.path() / "sky.hdr").u8string(), 64, 32, colour);
    args.push_back("sky.hdr");
  }
  const ToolRun run = RunTool(args, cwd.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The line appears twice because each of the two cubes is filtered from the same input.
  EXPECT_THAT(Lines(run.out), testing::Contains(c.levelLine).Times(2));

  for (const char* cube : {"sun", "shadow"}) {
    nvtt::DdsFile file;
    ASSERT_TRUE(file.open((cwd.path() / (std::string(cube) + ".dds")).u8string().c_str())) << cube;
    EXPECT_EQ(file.header().width, c.edge) << cube;
    ASSERT_EQ(file.levelCount(), 7u) << cube;
    nvtt::DdsLevel last;
    ASSERT_TRUE(file.level(5, 6, last)) << cube;
    EXPECT_EQ(last.offset + last.size, file.header().fileSize) << cube;
    for (uint64_t f = 0; f < 6; ++f) {
      for (uint32_t m = 0; m < 7; ++m) {
        cube_files::Level level;
        ASSERT_TRUE(cube_files::DecodeLevel(file, f, m, level)) << cube << " face " << f << " level " << m;
        // Odd edges round down: 250 gives 125, 62, 31, 15, 7 and 3. Such levels end in partly used
        // blocks, whose surplus texels `DecodeLevel` drops.
        EXPECT_EQ(level.width, c.edge >> m) << cube << " level " << m;
        for (std::size_t i = 0; i < level.rgb.size(); ++i) {
          // Values are interleaved, so i % 3 is the channel and i / 3 the texel. The tolerance is
          // relative, 0.2% of the channel, to allow for BC6H rounding. The fatal form stops at the
          // first bad texel instead of reporting thousands.
          ASSERT_NEAR(level.rgb[i], colour[i % 3], 2e-3f * colour[i % 3])
              << cube << " face " << f << " level " << m << " texel " << i / 3;
        }
        const fs::path debug = cwd.path() / "debug" / cube /
                               ("radiance_" + std::string(kFaces[f]) + "_face_" + std::to_string(f) + "_mm_" +
                                std::to_string(m) + ".dds");
        nvtt::DdsFile face;
        ASSERT_TRUE(face.open(debug.u8string().c_str())) << debug;
        EXPECT_EQ(face.header().width, c.edge >> m) << debug;
      }
    }
  }
  // The largest channel is 1, below the shadow cube's clamp at 5, so both cubes must keep the
  // colour.
  const float lum = Luminance(colour[0], colour[1], colour[2]);
  EXPECT_NEAR(Reported(run.out, "  ref. brightness: ", 1)[0], lum, 1e-5f);
  // With all texels equal, the first one scanned must win: texel (0, 0) of face 0. A later texel
  // of the same brightness must not replace it.
  const CVec3f first = GetTexelDirection(0, 0, 0, c.sunEdge);
  EXPECT_THAT(Reported(run.out, "  sun dir: ", 3),
              testing::Pointwise(testing::FloatNear(2e-6f), std::vector<float>{first.x, first.y, first.z}));
  EXPECT_THAT(Reported(run.out, "  sun color norm.: ", 3),
              testing::Pointwise(testing::FloatNear(1e-5f),
                                 std::vector<float>{colour[0] / lum, colour[1] / lum, colour[2] / lum}));
}

// `sunEdge` is the cube's edge divided by 4, as in 160 / 4 = 40 or 192 / 4 = 48. Edges 2 and 3
// have only one level below the base, of edge 1. Where no level matches the environment size, the
// report names the requested size with level 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstantSkyTest,
    testing::Values(ConstantCase{"MatchingLevel", {"skySize", "128", "envSize", "128"}, 128,
                                 "input size 128 (mipmap level 0)", 32, 0},
                    ConstantCase{"MatchingLowerLevel", {"skySize", "512", "envSize", "128"}, 128,
                                 "input size 128 (mipmap level 2)", 128, 0},
                    // No level of the temporary cube has the requested edge.
                    ConstantCase{"LargerBase", {"skySize", "160", "envSize", "128"}, 128,
                                 "input size 128 (mipmap level 0)", 40, 0},
                    ConstantCase{"SmallerBase", {"skySize", "64", "envSize", "200"}, 200,
                                 "input size 200 (mipmap level 0)", 16, 0},
                    ConstantCase{"OddSize", {"skySize", "256", "envSize", "250"}, 250,
                                 "input size 250 (mipmap level 0)", 64, 0},
                    ConstantCase{"SixFacesOfOneAndAHalfTimesTheSize", {"envSize", "128"}, 128,
                                 "input size 128 (mipmap level 0)", 48, 192},
                    // Cubes of two levels: the sun is taken from the last.
                    ConstantCase{"SkySizeTwo", {"skySize", "2", "envSize", "128"}, 128,
                                 "input size 128 (mipmap level 0)", 1, 0},
                    ConstantCase{"SixFacesOfThreeTexels", {"envSize", "128"}, 128, "input size 128 (mipmap level 0)",
                                 1, 3}),
    [](const testing::TestParamInfo<ConstantCase>& info) { return std::string(info.param.name); });

}  // namespace
