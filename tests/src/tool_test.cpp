// The tool run as a process: command-line messages, complete runs and failures.
#include "src/directory_lock.h"
#include "test_support.h"

#include <nvtt/dds_reader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using test_support::IsTimerLine;
using test_support::Lines;
using test_support::RunTool;
using test_support::TempDir;
using test_support::ToolRun;

namespace fs = std::filesystem;

// Every entry under `dir` but the lock file that a run leaves there.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  // The iterator visits entries in no set order, so a caller that compares with ElementsAre can
  // rely on the result only while it expects a single name; more names would need sorting first. A
  // directory that does not exist makes the iterator throw, which fails the test.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().filename() == kLockFileName) continue;
    // Names come out relative to `dir` and with '/' on all platforms: "sky/pano.hdr", not an
    // absolute path.
    names.push_back(fs::relative(entry.path(), dir).generic_u8string());
  }
  return names;
}

// One faulty command line. `message` is the bare text; the test itself adds the newline, the
// "envcube: " prefix and the help hint that the two streams put around it.
struct MessageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class CommandLineMessageTest : public testing::TestWithParam<MessageCase> {};

// The message goes to both streams: alone on standard output, and with prefix and help hint on
// standard error. Both are compared whole, so an extra line, even the "INPUT" heading that later
// stages print first, fails the case.
TEST_P(CommandLineMessageTest, PrintsTheMessagePointsToHelpAndExitsWithTwo) {
  const MessageCase& c = GetParam();
  const TempDir cwd;
  // A readable image is in place, so the cases that name sky.hdr can fail only over their options,
  // not over the file.
  test_support::WriteConstantSky((cwd.path() / "sky.hdr").u8string(), 4, 2, {1, 1, 1});
  const ToolRun run = RunTool(c.args, cwd.path());
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, std::string(c.message) + "\n");
  EXPECT_EQ(run.err, std::string("envcube: ") + c.message + "\nTry 'envcube --help'.\n");
  // RunProgram captures the streams in a directory of its own, so out.txt and err.txt do not turn
  // up here.
  EXPECT_THAT(Entries(cwd.path()), testing::ElementsAre("sky.hdr"));  // nothing read or written
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineMessageTest,
    testing::Values(MessageCase{"NoArgument", {}, "too few arguments: give one lat-long image or six face images"},
                    MessageCase{"OptionWithoutValue", {"envSize"}, "envSize: no value given (a whole number 128..1024)"},
                    MessageCase{"OptionWithoutInputs",
                                {"envSize", "256"},
                                "no input images: give one lat-long image or six face images after the options"},
                    MessageCase{"SecondOptionWithoutValue",
                                {"skySize", "512", "envSize"},
                                "envSize: no value given (a whole number 128..1024)"},
                    MessageCase{"WordAsValue", {"envSize", "big", "sky.hdr"}, "envSize: 'big' is not a whole number (128..1024)"},
                    MessageCase{"UnitAfterNumber",
                                {"skySize", "256px", "sky.hdr"},
                                "skySize: '256px' is not a whole number (1..2048)"},
                    // The message repeats two arguments as the tool got them: spaces, quotes and
                    // backslashes (before a quote, doubled, last) come through the command line.
                    MessageCase{"ArgumentsArriveAsGiven",
                                {"a \"b\" c", "b", "c", "d", "e", "tail \\\" \\\\/x\\"},
                                "input images in different directories: a \"b\" c and tail \\\" \\\\/x\\"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Timer readings and estimated values vary; the rest of the report is fixed.
std::vector<std::string> Normalized(const std::string& out) {
  std::vector<std::string> lines;
  // The line is taken by value because it is rewritten below.
  for (std::string line : Lines(out)) {
    std::string label;
    // "process: 12.5 ms" becomes "process: T ms". A line such as "size: 128" lacks the " ms"
    // ending and stays as it is, so sizes are still compared exactly.
    if (IsTimerLine(line, label)) line = label + ": T ms";
    for (const char* report : {"  sun dir: ", "  sun color norm.: ", "  ref. brightness: "}) {
      // rfind with position 0 tests for a prefix. The line is cut down to that prefix, trailing
      // space included, and the expected strings must end in the same space.
      if (line.rfind(report, 0) == 0) line = report;
    }
    lines.push_back(line);
  }
  return lines;
}

// One successful run and what it should report and leave behind.
struct RunCase {
  const char* name;
  std::vector<std::string> panoramas;  // lat-long skies to write, relative to the working directory
  std::vector<std::string> args;
  // Put straight in front of file names, so it is either empty or ends in '/'.
  std::string outDir;  // where the outputs go, relative to the working directory
  std::vector<std::string> inputLines;
  // The first two are the sizes that the report prints, after clamping; the last two are read back
  // from skybox.dds. The level count halves the edge down to 1, rounding down: 8, 4, 2, 1 gives 4
  // levels and 6, 3, 1 gives 3.
  int skySize, envSize, skyboxEdge, skyboxLevels;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class CompleteRunTest : public testing::TestWithParam<RunCase> {};

TEST_P(CompleteRunTest, WritesTheSkyboxIntoTheOutputDirectory) {
  const RunCase& c = GetParam();
  const TempDir cwd;
  for (const std::string& sky : c.panoramas) {
    // For a bare "pano.hdr" the parent is the working directory itself; creating a directory that
    // exists is no error.
    fs::create_directories((cwd.path() / sky).parent_path());
    // The size 16 x 8 is repeated in kLatLongLines and has to change together with it.
    test_support::WriteConstantSky((cwd.path() / sky).u8string(), 16, 8, {0.5f, 1.0f, 2.0f});
  }

  const ToolRun run = RunTool(c.args, cwd.path());
  EXPECT_TRUE(run.exited);
  // Stops here on failure, with both streams in the message, since the checks below need a
  // finished report and a written cube.
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // Up to the temporary cube the lines are fixed; the report closes the run.
  std::vector<std::string> expected = {"INPUT", ""};
  expected.insert(expected.end(), c.inputLines.begin(), c.inputLines.end());
  const std::vector<std::string> rest = {"",
                                         "SKYBOX",
                                         "",
                                         "size: " + std::to_string(c.skySize),
                                         "mipmap levels: " + std::to_string(c.skyboxLevels),
                                         "process: T ms",
                                         "wrote " + c.outDir + "skybox.dds",
                                         "",
                                         "RADIANCE",
                                         "",
                                         "size: " + std::to_string(c.envSize),
                                         "process: T ms",
                                         "wrote " + c.outDir + "tmp_skybox.dds"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  const std::vector<std::string> lines = Normalized(run.out);
  // The start and the last five lines are checked apart, and what lies between them is left free.
  // The bound keeps the two ranges from overlapping and the iterator arithmetic below inside the
  // vector.
  ASSERT_GE(lines.size(), expected.size() + 5);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 5, lines.end()),
              testing::ElementsAre("", "estimated parameters", "  sun dir: ", "  sun color norm.: ",
                                   "  ref. brightness: "));

  nvtt::DdsFile skybox;
  ASSERT_TRUE(skybox.open((cwd.path() / c.outDir / "skybox.dds").u8string().c_str()));
  EXPECT_EQ(skybox.header().width, static_cast<uint32_t>(c.skyboxEdge));
  EXPECT_EQ(skybox.levelCount(), static_cast<uint32_t>(c.skyboxLevels));
  // The report has a "wrote" line for this cube, yet the file must be gone once the run ends.
  EXPECT_FALSE(fs::exists(cwd.path() / c.outDir / "tmp_skybox.dds"));
}

// The lines that follow the image's name for each panorama of CompleteRunTest, with the timer
// already normalized.
const std::vector<std::string> kLatLongLines = {"num channels 3", "size: 16 x 8", "transform: T ms"};

// The path must be spelled as on the command line, because the report repeats it that way:
// "sky/pano.hdr" gives "sky/pano.hdr (latlong assumed)" and the three shared lines.
std::vector<std::string> LatLong(const std::string& path) {
  std::vector<std::string> lines = {path + " (latlong assumed)"};
  lines.insert(lines.end(), kLatLongLines.begin(), kLatLongLines.end());
  return lines;
}

// Cases that leave out envSize expect the default of 1024. An envSize of 50 is raised to 128,
// while 300 is in range and kept although it is no power of two. "EnvSize" is a real image file
// here, which shows that option names are case-sensitive. "out/deep" is given without a slash and
// is not created by the test, so the tool has to do both.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteRunTest,
    testing::Values(
        RunCase{"InputInDirectory", {"sky/pano.hdr"}, {"skySize", "8", "sky/pano.hdr"}, "sky/",
                LatLong("sky/pano.hdr"), 8, 1024, 8, 4},
        RunCase{"CurrentDirectory", {"pano.hdr"}, {"envSize", "300", "skySize", "6", "pano.hdr"}, "",
                LatLong("pano.hdr"), 6, 300, 6, 3},
        RunCase{"ClampedEnvSize", {"pano.hdr"}, {"envSize", "50", "skySize", "8", "pano.hdr"}, "", LatLong("pano.hdr"),
                8, 128, 8, 4},
        RunCase{"CapitalisedOptionIsAnInput", {"EnvSize"}, {"skySize", "4", "EnvSize"}, "", LatLong("EnvSize"), 4,
                1024, 4, 3},
        RunCase{"SingleTexelSky", {"pano.hdr"}, {"skySize", "1", "envSize", "128", "pano.hdr"}, "", LatLong("pano.hdr"),
                1, 128, 1, 1},
        RunCase{"OutDirElsewhere", {"sky/pano.hdr"}, {"outDir", "out/deep", "skySize", "2", "sky/pano.hdr"},
                "out/deep/", LatLong("sky/pano.hdr"), 2, 1024, 2, 2}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// What a user meets first: help, version, usage errors, warnings and the new
// option pairs, each run in a directory holding "sky.hdr" (4 x 2), "-sky.hdr"
// and "wide.hdr" (6 x 4).
struct UserRunCase {
  // Becomes the test's name, so letters and digits only.
  const char* name;
  std::vector<std::string> args;
  int status;
  // Compared with whole lines: "size: 128" is not satisfied by "size: 1280".
  std::string outFragment;  // a line of standard output; empty: none asked for
  std::string errFragment;  // part of standard error; empty: standard error is empty
  // Only the listed names are looked up; other files in the directory go unnoticed.
  std::vector<std::string> present;  // relative to the working directory
  std::vector<std::string> absent;
};

void PrintTo(const UserRunCase& c, std::ostream* os) { *os << c.name; }

class UserRunTest : public testing::TestWithParam<UserRunCase> {};

TEST_P(UserRunTest, ExitsSaysAndLeavesWhatItShould) {
  const UserRunCase& c = GetParam();
  const TempDir cwd;
  test_support::WriteConstantSky((cwd.path() / "sky.hdr").u8string(), 4, 2, {1, 2, 3});
  test_support::WriteConstantSky((cwd.path() / "-sky.hdr").u8string(), 4, 2, {1, 2, 3});
  // At 6 x 4 this image is 3:2, which sets off the warning about panoramas that are not 2:1.
  test_support::WriteConstantSky((cwd.path() / "wide.hdr").u8string(), 6, 4, {1, 2, 3});

  const ToolRun run = RunTool(c.args, cwd.path());
  EXPECT_TRUE(run.exited);
  // Not fatal, so a wrong status still lets the streams and files be checked, which helps to tell
  // what happened.
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (!c.outFragment.empty()) {
    // An empty fragment skips this check altogether; it does not demand an empty standard output.
    EXPECT_THAT(Lines(run.out), testing::Contains(c.outFragment));
  }
  // Here empty is a demand: a run without an expected message must not print any warning.
  if (c.errFragment.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_THAT(run.err, testing::HasSubstr(c.errFragment));
  }
  for (const std::string& name : c.present) EXPECT_TRUE(fs::exists(cwd.path() / name)) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(cwd.path() / name)) << name;
}

// A sample, not the full set: one debug face each for the sun and the shadow maps.
const std::vector<std::string> kOutputs = {"skybox.dds", "sun.dds", "shadow.dds", "debug/sun/radiance_z_neg_face_5_mm_6.dds",
                                           "debug/shadow/radiance_x_pos_face_0_mm_0.dds"};
// "debug" is the directory, so its absence covers all the faces below it.
const std::vector<std::string> kNoOutputs = {"skybox.dds", "sun.dds", "debug", "tmp_skybox.dds"};
// Starts with the newline that ends the message. Appended to a fragment, it pins down that the
// hint follows the message directly. As both are C strings, the left side has to be made a
// std::string first.
const char* kTryHelp = "\nTry 'envcube --help'.\n";

// Successful conversions use sizes near the lower limits, such as envSize 128 and skySize 4, which
// keeps the runs small. An envSize of 130 is warned about but kept, whereas 64 is replaced by 128.
// SkySizeZero and SkySizeOne end with the same single level and differ only in the warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserRunTest,
    testing::Values(
        UserRunCase{"Help", {"--help"}, 0, "Usage: envcube [OPTION VALUE]... [--] IMAGE...", "", {}, kNoOutputs},
        UserRunCase{"ShortHelp", {"-h", "sky.hdr"}, 0, "  faceOrientation native|dds", "", {}, kNoOutputs},
        UserRunCase{"Version", {"--version"}, 0, "envcube " ENVCUBE_VERSION, "", {}, kNoOutputs},
        UserRunCase{"UnknownDashWord", {"-x", "sky.hdr"}, 2, "",
                    std::string("envcube: unknown option '-x'; an image whose name starts with '-' goes after '--'") +
                        kTryHelp,
                    {}, kNoOutputs},
        UserRunCase{"ImageNamedWithDashAfterDashes", {"envSize", "128", "skySize", "4", "--", "-sky.hdr"}, 0,
                    "-sky.hdr (latlong assumed)", "", kOutputs, {"tmp_skybox.dds"}},
        UserRunCase{"SizeNotANumber", {"envSize", "abc", "sky.hdr"}, 2, "",
                    std::string("envcube: envSize: 'abc' is not a whole number (128..1024)") + kTryHelp, {},
                    kNoOutputs},
        UserRunCase{"SizeClamped", {"envSize", "64", "skySize", "4", "sky.hdr"}, 0, "size: 128",
                    "envcube: warning: envSize 64 is outside 128..1024; using 128\n", kOutputs, {}},
        UserRunCase{"SizeNotAPowerOfTwo", {"envSize", "130", "skySize", "4", "sky.hdr"}, 0, "size: 130",
                    "envcube: warning: envSize 130 is not a power of two; using 130\n", kOutputs, {}},
        UserRunCase{"SkySizeZero", {"envSize", "128", "skySize", "0", "sky.hdr"}, 0, "mipmap levels: 1",
                    "envcube: warning: skySize 0 is outside 1..2048; using 1\n", kOutputs, {}},
        UserRunCase{"SkySizeOne", {"envSize", "128", "skySize", "1", "sky.hdr"}, 0, "mipmap levels: 1", "", kOutputs,
                    {}},
        UserRunCase{"PanoramaNotTwoToOne", {"envSize", "128", "skySize", "4", "wide.hdr"}, 0, "size: 6 x 4",
                    "envcube: warning: wide.hdr is 6 x 4, not 2:1; resampled as a lat-long panorama all the same\n",
                    kOutputs, {}},
        UserRunCase{"OutDir", {"envSize", "128", "skySize", "4", "outDir", "out/deep", "sky.hdr"}, 0,
                    "wrote out/deep/skybox.dds", "",
                    {"out/deep/skybox.dds", "out/deep/sun.dds", "out/deep/shadow.dds",
                     "out/deep/debug/sun/radiance_z_neg_face_5_mm_6.dds"},
                    {"skybox.dds", "sun.dds", "shadow.dds", "debug", "out/deep/tmp_skybox.dds"}},
        UserRunCase{"NoDebugFaces", {"envSize", "128", "skySize", "4", "debugFaces", "0", "sky.hdr"}, 0,
                    "wrote sun.dds 128 x 128", "", {"skybox.dds", "sun.dds", "shadow.dds"}, {"debug"}},
        UserRunCase{"FaceOrientationUnknown", {"faceOrientation", "up", "sky.hdr"}, 2, "",
                    std::string("envcube: faceOrientation: 'up' is not native or dds") + kTryHelp, {}, kNoOutputs}),
    [](const testing::TestParamInfo<UserRunCase>& info) { return std::string(info.param.name); });

// Six faces named in shuffled order are read in face order, from the output directory.
TEST(SixFaceRunTest, ReadsTheFacesInFaceOrder) {
  const TempDir cwd;
  // Starts with y_neg, so reading in command-line order would fail the comparison below.
  const std::vector<std::string> names = {"s_y_neg.hdr", "s_x_neg.hdr", "s_z_pos.hdr",
                                          "s_x_pos.hdr", "s_z_neg.hdr", "s_y_pos.hdr"};
  fs::create_directories(cwd.path() / "faces");
  for (const std::string& name : names) test_support::WriteConstantSky((cwd.path() / "faces" / name).u8string(), 4, 4, {1, 2, 3});

  // Above the limit of 2048, so the reported size must be the clamped one, while the cube keeps
  // the faces' edge of 4.
  std::vector<std::string> args = {"skySize", "3000"};
  for (const std::string& name : names) args.push_back("faces/" + name);
  const ToolRun run = RunTool(args, cwd.path());
  EXPECT_TRUE(run.exited);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  std::vector<std::string> paths;
  for (const std::string& line : Lines(run.out)) {
    // Picks out the lines that name a face with its size; the rest of the report is left aside.
    if (line.find(", 4 x 4") != std::string::npos) paths.push_back(line);
  }
  EXPECT_THAT(paths, testing::ElementsAre("faces/s_x_pos.hdr, 4 x 4", "faces/s_x_neg.hdr, 4 x 4",
                                          "faces/s_y_pos.hdr, 4 x 4", "faces/s_y_neg.hdr, 4 x 4",
                                          "faces/s_z_pos.hdr, 4 x 4", "faces/s_z_neg.hdr, 4 x 4"));
  EXPECT_THAT(Lines(run.out), testing::Contains("size: 2048"));
  nvtt::DdsFile skybox;
  // No outDir is given, so the cube lands beside the input faces.
  ASSERT_TRUE(skybox.open((cwd.path() / "faces/skybox.dds").u8string().c_str()));
  EXPECT_EQ(skybox.header().width, 4u);
  // The count that the faces' edge gives, not the one that the size allows.
  EXPECT_THAT(Lines(run.out), testing::Contains("mipmap levels: 3"));
  // Edges 4, 2 and 1 make three levels; an edge of 2048 would make twelve.
  EXPECT_EQ(skybox.levelCount(), 3u);
}

TEST(SixFaceRunTest, MissingFaceWordIsNamedAndNothingIsRead) {
  const TempDir cwd;
  // "zneg.hdr" lacks the underscore and so does not count as z_neg. None of the six files exists,
  // yet the complaint is about the name: the names are matched to faces before an image is opened.
  const ToolRun run =
      RunTool({"x_pos.hdr", "x_neg.hdr", "y_pos.hdr", "y_neg.hdr", "z_pos.hdr", "zneg.hdr"}, cwd.path());
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  // Unlike the command-line messages, this one comes after the "INPUT" heading, but the status is
  // 2 all the same.
  EXPECT_THAT(Lines(run.out), testing::ElementsAre("INPUT", "", "no input image for face z_neg"));
  EXPECT_EQ(run.err, "envcube: no input image for face z_neg\nTry 'envcube --help'.\n");
}

// A run that fails prints why, keeps what it wrote and exits with 1.
class FailedRunTest : public testing::Test {
 protected:
  // Runs before each TEST_F on a new fixture object, so every test gets its own directory with one
  // good panorama in it.
  void SetUp() override {
    fs::create_directories(m_cwd.path() / "sky");
    test_support::WriteConstantSky((m_cwd.path() / "sky/pano.hdr").u8string(), 16, 8, {1, 1, 1});
  }
  // The shared checks are non-fatal because the ASSERT macros return without a value and cannot be
  // used in a function that returns a ToolRun.
  ToolRun Run(const std::vector<std::string>& args) {
    const ToolRun run = RunTool(args, m_cwd.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    return run;
  }
  // Built before SetUp runs and removed with the fixture, after the test body is done.
  const TempDir m_cwd;
};

TEST_F(FailedRunTest, MissingImageReportsOnStandardError) {
  const ToolRun run = Run({"skySize", "4", "sky/nothere.hdr"});
  // The image is announced before it is opened, so its name is the last line that gets out.
  EXPECT_EQ(Lines(run.out).back(), "sky/nothere.hdr (latlong assumed)");
  EXPECT_EQ(run.err, "envcube: cannot read sky/nothere.hdr: RGBe open error: No such file or directory\n");
  // The image's directory is also the output directory; the failed run must leave nothing there
  // but the panorama from SetUp, the lock file aside.
  EXPECT_THAT(Entries(m_cwd.path() / "sky"), testing::ElementsAre("pano.hdr"));
}

TEST_F(FailedRunTest, BadFaceFailsItsCheck) {
  // A cube face has to be square, and 4 x 2 is not.
  test_support::WriteConstantSky((m_cwd.path() / "sky/wide.hdr").u8string(), 4, 2, {1, 1, 1});
  // The other five files do not exist. The run has to stop at the first image, before their
  // absence could matter.
  const ToolRun run = Run({"sky/wide.hdr", "sky/b", "sky/c", "sky/d", "sky/e", "sky/f"});
  const std::vector<std::string> lines = Lines(run.out);
  // Fatal, since size() - 2 is unsigned and would wrap around to a huge index with fewer than two
  // lines.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "num channels 3");
  // Standard output may carry more text around the assertion, so only a part is matched; standard
  // error is compared whole and names the image.
  EXPECT_THAT(lines.back(), testing::HasSubstr("Assertion `h == w' failed."));
  EXPECT_EQ(run.err, "envcube: sky/wide.hdr: Assertion `h == w' failed.\n");
}

}  // namespace
