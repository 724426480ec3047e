#include "src/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  const char* message;            // nullptr: parses
  int envSize;
  int skySize;
  std::string outDir;
  std::vector<std::string> inputs;
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesSizesDirectoryAndInputs) {
  const ParseCase& c = GetParam();
  std::vector<const char*> argv = {"envcube"};
  for (const std::string& arg : c.args) argv.push_back(arg.c_str());

  CommandLine cl;
  std::string message;
  const bool ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cl, message);
  if (c.message) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, c.message);
    return;
  }
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(cl.envSize, c.envSize);
  EXPECT_EQ(cl.skySize, c.skySize);
  EXPECT_EQ(cl.outDir, c.outDir);
  EXPECT_EQ(cl.inputs, c.inputs);
}

const char* kTooFew = "too few arguments";
const char* kInvalid = "invalid argument";
const char* kNoInputs = "no input images";
const char* kImages2 = "got 2 input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";
const char* kImages3 = "got 3 input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";
const char* kImages7 = "got 7 input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(
        ParseCase{"NoArgument", {}, kTooFew, 0, 0, "", {}},
        ParseCase{"OptionWithoutValue", {"envSize"}, kInvalid, 0, 0, "", {}},
        ParseCase{"OptionWithoutInputs", {"envSize", "256"}, kNoInputs, 0, 0, "", {}},
        ParseCase{"SecondOptionWithoutValue", {"skySize", "512", "envSize"}, kInvalid, 0, 0, "", {}},
        ParseCase{"WordAsValue", {"envSize", "big", "a.hdr"}, kInvalid, 0, 0, "", {}},
        ParseCase{"UnitAfterNumber", {"skySize", "256px", "a.hdr"}, kInvalid, 0, 0, "", {}},
        ParseCase{"EmptyValue", {"skySize", "", "a.hdr"}, kInvalid, 0, 0, "", {}},
        ParseCase{"SignAlone", {"skySize", "-", "a.hdr"}, kInvalid, 0, 0, "", {}},
        ParseCase{"SpaceInValue", {"skySize", " 64", "a.hdr"}, kInvalid, 0, 0, "", {}},
        ParseCase{"Defaults", {"a.hdr"}, nullptr, 1024, 2048, "", {"a.hdr"}},
        ParseCase{"EnvBelowRange", {"envSize", "50", "a.hdr"}, nullptr, 128, 2048, "", {"a.hdr"}},
        ParseCase{"EnvAboveRange", {"envSize", "4096", "a.hdr"}, nullptr, 1024, 2048, "", {"a.hdr"}},
        ParseCase{"SkyZero", {"skySize", "0", "a.hdr"}, nullptr, 1024, 1, "", {"a.hdr"}},
        ParseCase{"SkyNegative", {"skySize", "-3", "a.hdr"}, nullptr, 1024, 1, "", {"a.hdr"}},
        ParseCase{"SkyAboveRange", {"skySize", "3000", "a.hdr"}, nullptr, 1024, 2048, "", {"a.hdr"}},
        ParseCase{"InRangeNotPowerOfTwo", {"envSize", "300", "skySize", "777", "a.hdr"}, nullptr, 300, 777, "",
                  {"a.hdr"}},
        ParseCase{"PlusSign", {"skySize", "+64", "a.hdr"}, nullptr, 1024, 64, "", {"a.hdr"}},
        ParseCase{"HugeNumbersClampWithoutOverflow",
                  {"envSize", "99999999999999999999999", "skySize", "-99999999999999999999999", "a.hdr"}, nullptr,
                  1024, 1, "", {"a.hdr"}},
        ParseCase{"LaterOptionWins", {"skySize", "64", "skySize", "32", "a.hdr"}, nullptr, 1024, 32, "", {"a.hdr"}},
        ParseCase{"OptionNamesAreExact", {"EnvSize"}, nullptr, 1024, 2048, "", {"EnvSize"}},
        ParseCase{"DashIsNotAnOption", {"-envSize"}, nullptr, 1024, 2048, "", {"-envSize"}},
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

struct OrderCase {
  const char* name;
  std::vector<std::string> names;
  std::vector<std::string> ordered;  // empty: a face is missing
  const char* missingFace;
};

class OrderSixFacesTest : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderSixFacesTest, PutsNamesInFaceOrder) {
  const OrderCase& c = GetParam();
  std::vector<std::string> ordered;
  std::string missing;
  const bool ok = OrderSixFaces(c.names, ordered, missing);
  if (c.missingFace) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(missing, c.missingFace);
  } else {
    ASSERT_TRUE(ok) << missing;
    EXPECT_EQ(ordered, c.ordered);
  }
}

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
