/*
 * Checks the command-line parser and the ordering of six face names with three tables of cases,
 * each run by its own parameterised test. The first table covers sizes, directories, images,
 * warnings and error messages, the second requests and the remaining options, the third
 * OrderSixFaces. A row holds the input and the results expected of it; the two parsing tests turn
 * the row's words into an argv through Argv before the call. Rows do not depend on each other,
 * since each test starts from fresh output variables.
 */
#include "src/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The program's name, then `args`.
std::vector<const char*> Argv(const std::vector<std::string>& args) {
  // The program's name takes index 0, as it does in main, so the first word of a row is at index
  // 1.
  std::vector<const char*> argv = {"envcube"};
  // The pointers lead into the strings of args, so args must outlive the result; the tests pass
  // the row's own vector, which lives as long as the row. No null pointer closes the list, so a
  // reader has to go by the count.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return argv;
}

// One row of the sizes table. With a message set, parsing is expected to fail and just that text
// is compared, so the sizes, directory and inputs of such rows are fillers.
struct ParseCase {
  // Becomes the last part of the test's name, so it must be unique in its table and made of
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;  // after the program name
  const char* message;            // nullptr: parses
  // The size after clamping: 50 becomes 128 and 4096 becomes 1024, while 300 stays, being within
  // 128..1024.
  int envSize;
  // The size after clamping to 1..2048; passing rows without the option expect 2048.
  int skySize;
  // The inputs' directory with its slash, as sky/ from sky/pano.hdr; empty when no input names a
  // directory.
  std::string outDir;
  // The names left when the directory is taken off: a/b/c.hdr is expected as c.hdr.
  std::vector<std::string> inputs;
  // Left out, it stands for no warnings, and since the test compares whole lists, an unexpected
  // warning fails the row.
  std::vector<std::string> warnings = {};
};

// googletest finds this by argument-dependent lookup and shows the row's name in its output;
// without it the object's raw bytes would be printed.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesSizesDirectoryAndInputs) {
  const ParseCase& c = GetParam();
  const std::vector<const char*> argv = Argv(c.args);
  CommandLine cl;
  std::string message;
  // The count includes the program's name, so the row without arguments passes 1.
  const bool ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cl, message);
  if (c.message) {
    EXPECT_FALSE(ok);
    // A std::string against a const char* compares characters, not addresses, so the wording must
    // match exactly.
    EXPECT_EQ(message, c.message);
    return;
  }
  // Ends the test on failure and prints the parser's message, so the comparisons below run only
  // after a successful parse.
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(cl.envSize, c.envSize);
  EXPECT_EQ(cl.skySize, c.skySize);
  EXPECT_EQ(cl.outDir, c.outDir);
  // Holds because no passing row of this table gives outDir; the rows where the two directories
  // differ are in the OptionCase table.
  EXPECT_EQ(cl.inputDir, c.outDir);  // without outDir the outputs go beside the inputs
  EXPECT_EQ(cl.inputs, c.inputs);
  // Order counts: in the row with 300 and 777 the envSize warning comes before the one for
  // skySize.
  EXPECT_EQ(cl.warnings, c.warnings);
  EXPECT_EQ(cl.request, Request::kConvert);
}

// Expected when there is no argument at all; options without an image give kNoInputs instead.
const char* kTooFew = "too few arguments: give one lat-long image or six face images";
// Expected when envSize is the last word, whether alone or after a complete skySize pair.
const char* kEnvWithoutValue = "envSize: no value given (a whole number 128..1024)";
// Also expected for a line that ends in --, which closes the options and adds no image.
const char* kNoInputs = "no input images: give one lat-long image or six face images after the options";
// The same text is expected with -x before or after an image, so a word with a dash is refused in
// both places unless -- came first.
const char* kUnknownX = "unknown option '-x'; an image whose name starts with '-' goes after '--'";
const char* kImages2 = "got 2 input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";
// The words a.hdr envSize 256 count as three images, because option pairs are no longer recognised
// after the first image.
const char* kImages3 = "got 3 input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";
const char* kImages7 = "got 7 input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";

// A number out of range is clamped with one warning; one in range that is no power of two is kept
// with a warning. Signs are read, so +64 gives 64 and -3 ends at 1, and numbers too long for 64
// bits clamp to the end on their side. Other characters, as in 256px or a leading space, are
// errors. Option names match as whole words and by case, so EnvSize and envSize=256 are taken as
// images. Directories are compared by place, not spelling: one/../one/b and one//d both lie in
// one/.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(
        ParseCase{"NoArgument", {}, kTooFew, 0, 0, "", {}},
        ParseCase{"OptionWithoutValue", {"envSize"}, kEnvWithoutValue, 0, 0, "", {}},
        ParseCase{"OptionWithoutInputs", {"envSize", "256"}, kNoInputs, 0, 0, "", {}},
        ParseCase{"SecondOptionWithoutValue", {"skySize", "512", "envSize"}, kEnvWithoutValue, 0, 0, "", {}},
        ParseCase{"WordAsValue", {"envSize", "big", "a.hdr"}, "envSize: 'big' is not a whole number (128..1024)", 0,
                  0, "", {}},
        ParseCase{"UnitAfterNumber", {"skySize", "256px", "a.hdr"}, "skySize: '256px' is not a whole number (1..2048)",
                  0, 0, "", {}},
        ParseCase{"EmptyValue", {"skySize", "", "a.hdr"}, "skySize: '' is not a whole number (1..2048)", 0, 0, "", {}},
        ParseCase{"SignAlone", {"skySize", "-", "a.hdr"}, "skySize: '-' is not a whole number (1..2048)", 0, 0, "", {}},
        ParseCase{"SpaceInValue", {"skySize", " 64", "a.hdr"}, "skySize: ' 64' is not a whole number (1..2048)", 0, 0,
                  "", {}},
        ParseCase{"OutDirWithoutValue", {"outDir"}, "outDir: no value given (a directory)", 0, 0, "", {}},
        ParseCase{"OutDirEmpty", {"outDir", "", "a.hdr"}, "outDir: '' is not a directory name", 0, 0, "", {}},
        ParseCase{"DebugFacesNotABit", {"debugFaces", "yes", "a.hdr"}, "debugFaces: 'yes' is not 0 or 1", 0, 0, "", {}},
        ParseCase{"DebugFacesWithoutValue", {"debugFaces"}, "debugFaces: no value given (0 or 1)", 0, 0, "", {}},
        ParseCase{"FaceOrientationUnknown", {"faceOrientation", "DDS", "a.hdr"},
                  "faceOrientation: 'DDS' is not native or dds", 0, 0, "", {}},
        ParseCase{"UnknownDashWord", {"-x", "a.hdr"}, kUnknownX, 0, 0, "", {}},
        ParseCase{"UnknownDashWordAfterImage", {"a.hdr", "-x"}, kUnknownX, 0, 0, "", {}},
        ParseCase{"LoneDash", {"-"}, "unknown option '-'; an image whose name starts with '-' goes after '--'", 0, 0,
                  "", {}},
        ParseCase{"DashesAlone", {"envSize", "256", "--"}, kNoInputs, 0, 0, "", {}},
        ParseCase{"Defaults", {"a.hdr"}, nullptr, 1024, 2048, "", {"a.hdr"}},
        ParseCase{"EnvBelowRange", {"envSize", "50", "a.hdr"}, nullptr, 128, 2048, "", {"a.hdr"},
                  {"envSize 50 is outside 128..1024; using 128"}},
        ParseCase{"EnvAboveRange", {"envSize", "4096", "a.hdr"}, nullptr, 1024, 2048, "", {"a.hdr"},
                  {"envSize 4096 is outside 128..1024; using 1024"}},
        ParseCase{"SkyZero", {"skySize", "0", "a.hdr"}, nullptr, 1024, 1, "", {"a.hdr"},
                  {"skySize 0 is outside 1..2048; using 1"}},
        ParseCase{"SkyNegative", {"skySize", "-3", "a.hdr"}, nullptr, 1024, 1, "", {"a.hdr"},
                  {"skySize -3 is outside 1..2048; using 1"}},
        ParseCase{"SkyAboveRange", {"skySize", "3000", "a.hdr"}, nullptr, 1024, 2048, "", {"a.hdr"},
                  {"skySize 3000 is outside 1..2048; using 2048"}},
        ParseCase{"InRangeNotPowerOfTwo", {"envSize", "300", "skySize", "777", "a.hdr"}, nullptr, 300, 777, "",
                  {"a.hdr"},
                  {"envSize 300 is not a power of two; using 300", "skySize 777 is not a power of two; using 777"}},
        ParseCase{"PowersOfTwoAtTheLimits", {"envSize", "128", "skySize", "1", "a.hdr"}, nullptr, 128, 1, "",
                  {"a.hdr"}},
        ParseCase{"PlusSign", {"skySize", "+64", "a.hdr"}, nullptr, 1024, 64, "", {"a.hdr"}},
        ParseCase{"HugeNumbersClampWithoutOverflow",
                  {"envSize", "99999999999999999999999", "skySize", "-99999999999999999999999", "a.hdr"}, nullptr,
                  1024, 1, "", {"a.hdr"},
                  {"envSize 99999999999999999999999 is outside 128..1024; using 1024",
                   "skySize -99999999999999999999999 is outside 1..2048; using 1"}},
        ParseCase{"LaterOptionWins", {"skySize", "64", "skySize", "32", "a.hdr"}, nullptr, 1024, 32, "", {"a.hdr"}},
        ParseCase{"OptionNamesAreExact", {"EnvSize"}, nullptr, 1024, 2048, "", {"EnvSize"}},
        ParseCase{"DashIsNotAnOption", {"-envSize"},
                  "unknown option '-envSize'; an image whose name starts with '-' goes after '--'", 0, 0, "", {}},
        ParseCase{"DashesEndTheOptions", {"skySize", "64", "--", "-envSize"}, nullptr, 1024, 64, "", {"-envSize"}},
        ParseCase{"OptionNameAfterDashesIsAnImage", {"--", "envSize"}, nullptr, 1024, 2048, "", {"envSize"}},
        ParseCase{"EqualsIsNotAnOption", {"envSize=256"}, nullptr, 1024, 2048, "", {"envSize=256"}},
        ParseCase{"OptionAfterInputIsAnInput", {"a.hdr", "envSize", "256"}, kImages3, 0, 0, "", {}},
        ParseCase{"TwoImages", {"a.hdr", "b.hdr"}, kImages2, 0, 0, "", {}},
        ParseCase{"SevenImages", {"a", "b", "c", "d", "e", "f", "g"}, kImages7, 0, 0, "", {}},
        ParseCase{"InputInDirectory", {"sky/pano.hdr"}, nullptr, 1024, 2048, "sky/", {"pano.hdr"}},
        ParseCase{"NestedDirectory", {"skySize", "16", "a/b/c.hdr"}, nullptr, 1024, 16, "a/b/", {"c.hdr"}},
        // Six images in one directory, however each names it; the first that names one gives its spelling.
        ParseCase{"LaterInputFixesDirectory", {"a", "./b", "c", "d", "e", "f"}, nullptr, 1024, 2048, "./",
                  {"a", "b", "c", "d", "e", "f"}},
        ParseCase{"FirstDirectoryWins", {"one/a", "one/../one/b", "one/./c", "one//d", "./one/e", "one/f"}, nullptr,
                  1024, 2048, "one/", {"a", "b", "c", "d", "e", "f"}},
        ParseCase{"DifferentDirectories", {"one/a", "one/b", "one/c", "one/d", "one/e", "two/f"},
                  "input images in different directories: one/a and two/f", 0, 0, "", {}},
        ParseCase{"CurrentAndOtherDirectory", {"a", "b", "c", "d", "e", "one/f"},
                  "input images in different directories: a and one/f", 0, 0, "", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// What the command line asks for besides the sizes: requests, directories, the new option pairs.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  // For kHelp and kVersion the fields below are fillers, since the test stops after comparing the
  // request.
  Request request;
  std::string inputDir;
  // Equals inputDir unless the option is given: outDir out with sky/a.hdr expects sky/ and out/. A
  // missing slash is added, and a/b/ keeps the one it has.
  std::string outDir;
  // True is the expected default; debugFaces 0 turns it off.
  bool debugFaces;
  // Native unless dds is given; of two faceOrientation pairs the later one counts.
  FaceOrientation faceOrientation;
  std::vector<std::string> inputs;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class ParseOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(ParseOptionsTest, SetsTheRequestAndTheOptions) {
  const OptionCase& c = GetParam();
  const std::vector<const char*> argv = Argv(c.args);
  CommandLine cl;
  std::string message;
  // Rows are expected to parse, help and version included, so a refusal ends the test and shows
  // its message.
  ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cl, message)) << message;
  EXPECT_EQ(cl.request, c.request);
  if (c.request != Request::kConvert) return;
  EXPECT_EQ(cl.inputDir, c.inputDir);
  EXPECT_EQ(cl.outDir, c.outDir);
  EXPECT_EQ(cl.debugFaces, c.debugFaces);
  EXPECT_EQ(cl.faceOrientation, c.faceOrientation);
  EXPECT_EQ(cl.inputs, c.inputs);
}

constexpr FaceOrientation kNative = FaceOrientation::kNative;
const std::vector<std::string> kSix = {"a", "b", "c", "d", "e", "f"};

// The word -- changes what follows it: --help is a request, but after -- it is an image name. The
// last row gives all five option pairs at once to show that they do not disturb each other:
// in/a.hdr still yields in/ and a.hdr while the outputs go to o/. Its sizes are parsed but not
// compared by this test.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsTest,
    testing::Values(
        OptionCase{"ShortHelp", {"-h"}, Request::kHelp, "", "", true, kNative, {}},
        OptionCase{"HelpAfterOptions", {"envSize", "256", "--help"}, Request::kHelp, "", "", true, kNative, {}},
        // Before the images' count or directories are looked at.
        OptionCase{"HelpAfterImages", {"one/a.hdr", "two/b.hdr", "--help"}, Request::kHelp, "", "", true, kNative, {}},
        OptionCase{"Version", {"--version"}, Request::kVersion, "", "", true, kNative, {}},
        OptionCase{"HelpAfterDashesIsAnImage", {"--", "--help"}, Request::kConvert, "", "", true, kNative, {"--help"}},
        OptionCase{"OutDirElsewhere", {"outDir", "out", "sky/a.hdr"}, Request::kConvert, "sky/", "out/", true, kNative,
                   {"a.hdr"}},
        OptionCase{"OutDirKeepsItsSlash", {"outDir", "a/b/", "c.hdr"}, Request::kConvert, "", "a/b/", true, kNative,
                   {"c.hdr"}},
        OptionCase{"NoDebugFaces", {"debugFaces", "0", "a.hdr"}, Request::kConvert, "", "", false, kNative, {"a.hdr"}},
        OptionCase{"DebugFacesOn", {"debugFaces", "1", "a.hdr"}, Request::kConvert, "", "", true, kNative, {"a.hdr"}},
        OptionCase{"DdsFaces", {"faceOrientation", "dds", "a", "b", "c", "d", "e", "f"}, Request::kConvert, "", "",
                   true, FaceOrientation::kDds, kSix},
        OptionCase{"LaterOrientationWins", {"faceOrientation", "dds", "faceOrientation", "native", "a", "b", "c", "d",
                                            "e", "f"},
                   Request::kConvert, "", "", true, kNative, kSix},
        OptionCase{"AllOptionsTogether",
                   {"outDir", "o", "debugFaces", "0", "faceOrientation", "dds", "envSize", "128", "skySize", "4",
                    "in/a.hdr"},
                   Request::kConvert, "in/", "o/", false, FaceOrientation::kDds, {"a.hdr"}}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// One row for OrderSixFaces: missingFace decides whether failure is expected, and ordered is
// compared on success alone.
struct OrderCase {
  const char* name;
  std::vector<std::string> names;
  std::vector<std::string> ordered;  // empty: a face is missing
  // The face that no name contains, or nullptr when a full order is expected.
  const char* missingFace;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OrderSixFacesTest : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderSixFacesTest, PutsNamesInFaceOrder) {
  const OrderCase& c = GetParam();
  std::vector<std::string> ordered;
  std::string missing;
  const bool ok = OrderSixFaces(c.names, ordered, missing);
  if (c.missingFace) {
    EXPECT_FALSE(ok);
    // The report names the face and not a file: with Y_POS.hdr among the names it has to be y_pos.
    EXPECT_EQ(missing, c.missingFace);
  } else {
    ASSERT_TRUE(ok) << missing;
    EXPECT_EQ(ordered, c.ordered);
  }
}

// The expected order is x_pos, x_neg, y_pos, y_neg, z_pos, z_neg, found by the face's text inside
// a name. The first name that matches is taken, so a_x_pos.hdr is used and b_x_pos.hdr is left
// out. One name may fill two places: x_pos_y_neg.hdr is expected at index 0 and index 3, and
// other.hdr nowhere. When no name contains x_pos, the given order is kept and the call succeeds,
// even with z_neg.hdr third. Once x_pos is found, a gap is an error: zneg.hdr does not contain
// z_neg.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderSixFacesTest,
    testing::Values(
        OrderCase{"FirstTwoSwap",
                  {"s_x_neg.hdr", "s_x_pos.hdr", "s_y_pos.hdr", "s_y_neg.hdr", "s_z_pos.hdr", "s_z_neg.hdr"},
                  {"s_x_pos.hdr", "s_x_neg.hdr", "s_y_pos.hdr", "s_y_neg.hdr", "s_z_pos.hdr", "s_z_neg.hdr"},
                  nullptr},
        OrderCase{"Shuffled",
                  {"z_neg.hdr", "y_neg.hdr", "x_pos.hdr", "z_pos.hdr", "x_neg.hdr", "y_pos.hdr"},
                  {"x_pos.hdr", "x_neg.hdr", "y_pos.hdr", "y_neg.hdr", "z_pos.hdr", "z_neg.hdr"},
                  nullptr},
        OrderCase{"WithoutXPosCommandLineOrder",
                  {"f.hdr", "e.hdr", "z_neg.hdr", "c.hdr", "b.hdr", "a.hdr"},
                  {"f.hdr", "e.hdr", "z_neg.hdr", "c.hdr", "b.hdr", "a.hdr"},
                  nullptr},
        OrderCase{"OneFileServesTwoFaces",
                  {"x_pos_y_neg.hdr", "x_neg.hdr", "y_pos.hdr", "z_pos.hdr", "z_neg.hdr", "other.hdr"},
                  {"x_pos_y_neg.hdr", "x_neg.hdr", "y_pos.hdr", "x_pos_y_neg.hdr", "z_pos.hdr", "z_neg.hdr"},
                  nullptr},
        OrderCase{"FirstMatchWins",
                  {"a_x_pos.hdr", "b_x_pos.hdr", "x_neg.hdr", "y_pos.hdr", "y_neg.hdr", "z_pos_z_neg.hdr"},
                  {"a_x_pos.hdr", "x_neg.hdr", "y_pos.hdr", "y_neg.hdr", "z_pos_z_neg.hdr", "z_pos_z_neg.hdr"},
                  nullptr},
        OrderCase{"MatchIsCaseSensitive",
                  {"x_pos.hdr", "x_neg.hdr", "Y_POS.hdr", "y_neg.hdr", "z_pos.hdr", "z_neg.hdr"}, {}, "y_pos"},
        OrderCase{"LastFaceMissing",
                  {"x_pos.hdr", "x_neg.hdr", "y_pos.hdr", "y_neg.hdr", "z_pos.hdr", "zneg.hdr"}, {}, "z_neg"}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
