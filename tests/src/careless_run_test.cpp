// Runs that go wrong or are set up carelessly, run as a process: each failure
// says why on standard error, earlier outputs survive it byte for byte, no
// temporary file stays behind and no link is followed.
#include "test_support.h"
#include "tests/platform/child_process.h"
#include "tests/platform/test_platform.h"

#include <nvtt/dds_reader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using test_support::RunTool;
using test_support::Snapshot;
using test_support::Temporaries;
using test_support::TempDir;
using test_support::ToolRun;

namespace fs = std::filesystem;

const char* const kFaces[6] = {"x_pos", "x_neg", "y_pos", "y_neg", "z_pos", "z_neg"};
const char* const kVictim = "victim, which no run may change";

void WriteFaces(const fs::path& dir, int edge) {
  fs::create_directories(dir);
  for (const char* face : kFaces) {
    test_support::WriteConstantSky((dir / (std::string("f_") + face + ".hdr")).u8string(), edge, edge, {1, 2, 3});
  }
}

std::vector<std::string> FaceArgs(const std::string& dir) {
  std::vector<std::string> args = {"envSize", "128"};
  for (const char* face : kFaces) args.push_back(dir + "f_" + face + ".hdr");
  return args;
}

void Link(const fs::path& cwd, const std::string& name) {
  const fs::path link = cwd / name;
  fs::create_directories(link.parent_path());
  std::string why;
  ASSERT_TRUE(
      test_platform::MakeSymlink(fs::relative(cwd / "victim", link.parent_path()).u8string(), link.u8string(), why))
      << link << ": " << why;
}

// What must hold of the files after the run.
enum class After {
  kNothingChanged,  // every entry as before, byte for byte, and no new one
  kOutputsWritten,  // the three cubes are regular DDS files in the output directory
};

// What a case needs of the system; where that is missing, the case is skipped.
enum class Need {
  kNothing,
  kReadOnlyDirectories,
  kSymlinks,
  kShellPrefix,  // a file-size limit, a signal disposition or a timeout
  kDevFull,      // a device that refuses every write, as a full disk does
};

// Why `need` is missing here, or "" when it is not.
std::string Missing(Need need, const fs::path& cwd) {
  switch (need) {
    case Need::kNothing:
      break;
    case Need::kReadOnlyDirectories:
      return test_platform::ReadOnlyDirectoryMissing();
    case Need::kSymlinks: {
      const fs::path probe = cwd / "link-probe";
      std::string why;
      if (!test_platform::MakeSymlink("victim", probe.u8string(), why)) return why;
      fs::remove(probe);
      break;
    }
    case Need::kShellPrefix:
      return test_platform::ShellPrefixMissing();
    case Need::kDevFull:
      if (!fs::exists("/dev/full")) return "this system has no /dev/full";
      break;
  }
  return "";
}

struct CarelessRun {
  const char* name;
  std::function<void(const fs::path& cwd)> arrange;  // after sky/pano.hdr and any earlier run
  bool earlierRun;  // the outputs of a complete earlier run with `args` exist first
  std::string shell;  // before the tool in its shell command
  std::vector<std::string> args;
  int status;
  const char* err;  // fragment of the standard-error line; nullptr: standard error stays empty
  After after;
  std::string outDir = "sky/";
  std::string stdoutTo = "";
  Need need = Need::kNothing;
};

void PrintTo(const CarelessRun& run, std::ostream* os) { *os << run.name; }

class CarelessRunTest : public testing::TestWithParam<CarelessRun> {};

TEST_P(CarelessRunTest, SaysWhyAndKeepsWhatItMust) {
  const CarelessRun& c = GetParam();
  const TempDir cwd;
  const std::string missing = Missing(c.need, cwd.path());
  if (!missing.empty()) GTEST_SKIP() << missing;
  fs::create_directories(cwd.path() / "sky");
  test_support::WriteConstantSky((cwd.path() / "sky/pano.hdr").u8string(), 16, 8, {0.5f, 1.0f, 2.0f});
  test_support::WriteText(cwd.path() / "victim", kVictim);
  if (c.earlierRun) {
    ASSERT_EQ(RunTool(c.args, cwd.path()).status, 0);
  }
  if (c.arrange) c.arrange(cwd.path());
  const std::map<std::string, std::string> before = Snapshot(cwd.path());

  const ToolRun run = RunTool(c.args, cwd.path(), c.shell, c.stdoutTo);
  fs::permissions(cwd.path() / "sky", fs::perms::owner_all, fs::perm_options::add);

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (c.err) {
    EXPECT_THAT(run.err, testing::HasSubstr(std::string("envcube: ") + c.err)) << run.out;
    EXPECT_THAT(run.err, testing::EndsWith("\n"));
  } else {
    EXPECT_EQ(run.err, "");
  }
  EXPECT_THAT(Temporaries(cwd.path()), testing::IsEmpty());
  EXPECT_EQ(test_support::ReadText(cwd.path() / "victim"), kVictim);
  if (c.after == After::kNothingChanged) {
    EXPECT_EQ(Snapshot(cwd.path()), before);
  } else {
    for (const char* name : {"skybox.dds", "sun.dds", "shadow.dds"}) {
      const fs::path path = cwd.path() / c.outDir / name;
      std::string target;
      EXPECT_FALSE(test_platform::IsSymlink(path.u8string(), target)) << path << " -> " << target;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
      nvtt::DdsFile file;
      EXPECT_TRUE(file.open(path.u8string().c_str())) << path;
      nvtt::DdsLevel last;  // the last level of the last face ends the file
      EXPECT_TRUE(file.level(file.faceCount() - 1, file.levelCount() - 1, last) &&
                  last.offset + last.size == file.header().fileSize)
          << path;
    }
  }
  // The report closes a completed run: a run whose worker crashed may still exit with 0.
  if (c.status == 0) {
    const std::vector<std::string> lines = test_support::Lines(run.out);
    EXPECT_TRUE(!lines.empty() && lines.back().rfind("  ref. brightness: ", 0) == 0) << run.out;
  }
}

const std::vector<std::string> kSky = {"skySize", "8", "envSize", "128", "sky/pano.hdr"};
const std::vector<std::string> kSky16 = {"skySize", "16", "envSize", "128", "sky/pano.hdr"};

INSTANTIATE_TEST_SUITE_P(
    Cases, CarelessRunTest,
    testing::Values(
        // Outputs that cannot be written.
        CarelessRun{"SkyboxIsADirectory", [](const fs::path& cwd) { fs::create_directories(cwd / "sky/skybox.dds"); },
                    false, "", kSky, 1, "cannot write sky/skybox.dds: Is a directory\n", After::kNothingChanged},
        CarelessRun{"ReadOnlyOutputDirectory",
                    [](const fs::path& cwd) {
                      fs::permissions(cwd / "sky", fs::perms::owner_read | fs::perms::owner_exec);
                    },
                    false, "", kSky, 1, "cannot write sky/skybox.dds: Permission denied\n", After::kNothingChanged,
                    "sky/", "", Need::kReadOnlyDirectories},
        // A file-size limit stands in for a full disk: writes fail past it.
        CarelessRun{"FullDiskKeepsTheEarlierOutputs", {}, true, "ulimit -f 1 && trap '' XFSZ && ", kSky16, 1,
                    "cannot write sky/skybox.dds: ", After::kNothingChanged, "sky/", "", Need::kShellPrefix},
        CarelessRun{"FailureAfterAnEarlierRunKeepsItsOutputs",
                    [](const fs::path& cwd) {
                      fs::remove_all(cwd / "sky/debug");
                      test_support::WriteText(cwd / "sky/debug", "in the way");
                    },
                    true, "", kSky, 1, "cannot create directory sky/debug/sun/: ", After::kNothingChanged},
        CarelessRun{"StandardOutputOnAFullDisk", {}, false, "", kSky, 1, "cannot write standard output\n",
                    After::kOutputsWritten, "sky/", "/dev/full", Need::kDevFull},
        // Links are replaced, never followed.
        CarelessRun{"ScratchCubeIsALink", [](const fs::path& cwd) { Link(cwd, "sky/tmp_skybox.dds"); }, false, "",
                    kSky, 0, nullptr, After::kOutputsWritten, "sky/", "", Need::kSymlinks},
        CarelessRun{"OutputsAreLinks",
                    [](const fs::path& cwd) {
                      for (const char* name : {"sky/skybox.dds", "sky/sun.dds", "sky/shadow.dds",
                                               "sky/debug/sun/radiance_x_pos_face_0_mm_0.dds"}) {
                        Link(cwd, name);
                      }
                    },
                    false, "", kSky, 0, nullptr, After::kOutputsWritten, "sky/", "", Need::kSymlinks},
        // Every documented size works.
        CarelessRun{"SkySize1", {}, false, "", {"skySize", "1", "envSize", "128", "sky/pano.hdr"}, 0, nullptr,
                    After::kOutputsWritten},
        CarelessRun{"SkySize2", {}, false, "", {"skySize", "2", "envSize", "128", "sky/pano.hdr"}, 0, nullptr,
                    After::kOutputsWritten},
        CarelessRun{"SkySize3", {}, false, "", {"skySize", "3", "envSize", "128", "sky/pano.hdr"}, 0,
                    "warning: skySize 3 is not a power of two; using 3\n", After::kOutputsWritten},
        CarelessRun{"SixFacesOfOneTexel", [](const fs::path& cwd) { WriteFaces(cwd / "sky", 1); }, false, "",
                    FaceArgs("sky/"), 0, nullptr, After::kOutputsWritten},
        CarelessRun{"SixFacesOfTwoTexels", [](const fs::path& cwd) { WriteFaces(cwd / "sky", 2); }, false, "",
                    FaceArgs("sky/"), 0, nullptr, After::kOutputsWritten},
        // Nothing is ignored in silence.
        CarelessRun{"OptionsAfterTheImage", {}, false, "", {"sky/pano.hdr", "skySize", "16"}, 2,
                    "got 3 input images, expected 1 (lat-long) or 6 (cube faces); options go before the images\n",
                    After::kNothingChanged},
        CarelessRun{"TwoImages", {}, false, "", {"sky/pano.hdr", "sky/other.hdr"}, 2, "got 2 input images",
                    After::kNothingChanged},
        CarelessRun{"FiveImages", {}, false, "", {"sky/pano.hdr", "b", "c", "d", "e"}, 2, "got 5 input images",
                    After::kNothingChanged},
        CarelessRun{"SevenImages", {}, false, "", {"sky/pano.hdr", "b", "c", "d", "e", "f", "g"}, 2,
                    "got 7 input images", After::kNothingChanged},
        CarelessRun{"ImagesInDifferentDirectories", [](const fs::path& cwd) { WriteFaces(cwd / "other", 4); },
                    false, "",
                    {"sky/f_x_pos.hdr", "sky/f_x_neg.hdr", "sky/f_y_pos.hdr", "sky/f_y_neg.hdr", "sky/f_z_pos.hdr",
                     "other/f_z_neg.hdr"},
                    2, "input images in different directories: sky/f_x_pos.hdr and other/f_z_neg.hdr\n",
                    After::kNothingChanged},
        CarelessRun{"ImagesWithoutADirectoryAreInTheCurrentOne", [](const fs::path& cwd) { WriteFaces(cwd, 4); },
                    false, "",
                    {"envSize", "128", "./f_x_pos.hdr", "f_x_neg.hdr", "f_y_pos.hdr", "sky/../f_y_neg.hdr",
                     "f_z_pos.hdr", "f_z_neg.hdr"},
                    0, nullptr, After::kOutputsWritten, "./"},
        // A file that never ends its header; the outputs would go beside it, into /dev.
        CarelessRun{"EndlessImage", {}, false, "timeout 120 ", {"outDir", "sky", "/dev/zero"}, 1,
                    "cannot read /dev/zero: RGBe header read error\n", After::kNothingChanged, "sky/", "",
                    Need::kShellPrefix}),
    [](const testing::TestParamInfo<CarelessRun>& info) { return std::string(info.param.name); });

}  // namespace
