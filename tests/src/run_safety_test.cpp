// Runs that meet other runs or fail part-way, run as a process: one run at a
// time writes into a directory, the outputs there are always one run's whole
// set, and what a killed run left is swept away.
#include "src/directory_lock.h"
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::RunTool;
using test_support::Snapshot;
using test_support::TempDir;
using test_support::Temporaries;
using test_support::ToolRun;

namespace fs = std::filesystem;

// A dim panorama with one bright texel at (x, y), so that two skies give two
// different suns and different bytes in every output.
void WriteSunSky(const fs::path& path, int x, int y) {
  fs::create_directories(path.parent_path());
  test_support::WriteSky(path.u8string(), 32, 16, [x, y](int u, int v) {
    return u == x && v == y ? test_support::Rgb{200.0f, 150.0f, 100.0f} : test_support::Rgb{0.2f, 0.3f, 0.5f};
  });
}

std::vector<std::string> SmallRun(const std::string& image) { return {"skySize", "16", "envSize", "128", image}; }

std::string ReportLine(const ToolRun& run, const std::string& label) {
  for (const std::string& line : test_support::Lines(run.out)) {
    if (line.rfind(label, 0) == 0) return line;
  }
  return "";
}

// The files that make one set: the three cubes and a debug face of each radiance cube.
const char* const kSetFiles[] = {"skybox.dds", "sun.dds", "shadow.dds", "debug/sun/radiance_z_pos_face_4_mm_0.dds",
                                 "debug/shadow/radiance_x_neg_face_1_mm_6.dds"};

std::map<std::string, std::string> SetBytes(const fs::path& dir) {
  std::map<std::string, std::string> bytes;
  for (const char* file : kSetFiles) bytes[file] = test_support::ReadText(dir / file);
  return bytes;
}

struct LockedCase {
  const char* name;
  std::string image;  // relative to the working directory
  std::string outDir;  // relative to the working directory, as the tool names it
  const char* err;
};

void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name; }

class LockedDirectoryTest : public testing::TestWithParam<LockedCase> {};

TEST_P(LockedDirectoryTest, FailsAtOnceAndTouchesNothing) {
  const LockedCase& c = GetParam();
  const TempDir cwd;
  WriteSunSky(cwd.path() / c.image, 3, 4);
  ASSERT_EQ(RunTool(SmallRun(c.image), cwd.path()).status, 0);
  test_support::WriteText(cwd.path() / c.outDir / "tmp_skybox.dds", "left by a killed run");
  const std::map<std::string, std::string> before = Snapshot(cwd.path());

  {
    DirectoryLock held;
    std::string reason;
    ASSERT_EQ(held.Lock(cwd.dir() + c.outDir, reason), LockResult::kLocked) << reason;
    const ToolRun run = RunTool(SmallRun(c.image), cwd.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Snapshot(cwd.path()), before);
  }
  // Released with its holder: the next run goes ahead.
  const ToolRun run = RunTool(SmallRun(c.image), cwd.path());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(Temporaries(cwd.path()), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockedDirectoryTest,
    testing::Values(LockedCase{"ImageDirectory", "sky/pano.hdr", "sky/",
                               "envcube: another run is writing to sky/; wait for it to finish or choose another "
                               "outDir\n"},
                    LockedCase{"CurrentDirectory", "pano.hdr", "",
                               "envcube: another run is writing to the current directory; wait for it to finish or "
                               "choose another outDir\n"}),
    [](const testing::TestParamInfo<LockedCase>& info) { return std::string(info.param.name); });

// Two skies converted into one directory at once: whichever way the runs
// meet, what is left is the whole set of the one that finished last, as a
// run of that sky alone writes it, with its sun in the report.
TEST(ConcurrentRunTest, LeaveTheWholeSetOfOneSky) {
  const TempDir cwd;
  const char* const skies[] = {"a.hdr", "b.hdr"};
  std::map<std::string, std::string> soloSun;
  std::map<std::string, std::map<std::string, std::string>> soloSet;
  for (const char* sky : skies) {
    const bool a = sky == skies[0];
    WriteSunSky(cwd.path() / "solo" / sky / sky, a ? 3 : 20, a ? 4 : 11);
    WriteSunSky(cwd.path() / "shared" / sky, a ? 3 : 20, a ? 4 : 11);
    const ToolRun solo = RunTool(SmallRun(std::string("solo/") + sky + "/" + sky), cwd.path());
    ASSERT_EQ(solo.status, 0) << solo.out << solo.err;
    soloSun[sky] = ReportLine(solo, "  sun dir: ");
    soloSet[sky] = SetBytes(cwd.path() / "solo" / sky);
  }
  ASSERT_NE(soloSun["a.hdr"], soloSun["b.hdr"]);

  ToolRun runs[2];
  std::thread second([&] { runs[1] = RunTool(SmallRun("shared/b.hdr"), cwd.path()); });
  runs[0] = RunTool(SmallRun("shared/a.hdr"), cwd.path());
  second.join();

  std::vector<int> statuses;
  for (const ToolRun& run : runs) {
    EXPECT_TRUE(run.exited);
    statuses.push_back(run.status);
    if (run.status == 1) {
      EXPECT_THAT(run.err, testing::StartsWith("envcube: another run is writing to shared/"));
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_THAT(statuses, testing::AnyOf(testing::ElementsAre(0, 0), testing::ElementsAre(0, 1),
                                       testing::ElementsAre(1, 0)));
  EXPECT_THAT(Temporaries(cwd.path()), testing::IsEmpty());

  const std::map<std::string, std::string> left = SetBytes(cwd.path() / "shared");
  const char* const winner = left == soloSet["a.hdr"] ? skies[0] : left == soloSet["b.hdr"] ? skies[1] : nullptr;
  ASSERT_NE(winner, nullptr) << "the outputs match neither sky's set";
  const ToolRun& winnerRun = runs[winner == skies[0] ? 0 : 1];
  EXPECT_EQ(winnerRun.status, 0);
  EXPECT_EQ(ReportLine(winnerRun, "  sun dir: "), soloSun[winner]);
}

// A run that fails after writing some of its outputs leaves the earlier
// run's set, of another sky, as it was.
struct PartWayCase {
  const char* name;
  std::function<void(const fs::path& outDir)> arrange;  // after the earlier run
  const char* err;
};

void PrintTo(const PartWayCase& c, std::ostream* os) { *os << c.name; }

class PartWayFailureTest : public testing::TestWithParam<PartWayCase> {};

TEST_P(PartWayFailureTest, KeepsTheEarlierSetWhole) {
  const PartWayCase& c = GetParam();
  const TempDir cwd;
  WriteSunSky(cwd.path() / "sky/old.hdr", 3, 4);
  WriteSunSky(cwd.path() / "sky/new.hdr", 20, 11);
  ASSERT_EQ(RunTool(SmallRun("sky/old.hdr"), cwd.path()).status, 0);
  c.arrange(cwd.path() / "sky");
  const std::map<std::string, std::string> before = Snapshot(cwd.path());

  const ToolRun run = RunTool(SmallRun("sky/new.hdr"), cwd.path());
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_THAT(run.err, testing::StartsWith(std::string("envcube: ") + c.err));
  EXPECT_THAT(test_support::Lines(run.out), testing::Contains("wrote sky/skybox.dds"));  // written, never placed
  EXPECT_EQ(Snapshot(cwd.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartWayFailureTest,
    testing::Values(PartWayCase{"ShadowCubeIsADirectory",
                                [](const fs::path& dir) {
                                  fs::remove(dir / "shadow.dds");
                                  fs::create_directory(dir / "shadow.dds");
                                },
                                "cannot write sky/shadow.dds: "},
                    PartWayCase{"DebugDirectoryCannotBeMade",
                                [](const fs::path& dir) {
                                  fs::remove_all(dir / "debug");
                                  test_support::WriteText(dir / "debug", "in the way");
                                },
                                "cannot create directory sky/debug/sun/: "}),
    [](const testing::TestParamInfo<PartWayCase>& info) { return std::string(info.param.name); });

// What a killed run may have left in the output directory, planted before a
// run: only the tool's own staging names, and its scratch cube, go.
struct LeftoverCase {
  const char* name;
  std::string path;  // relative to the output directory
  bool removed;
  bool directory = false;
  std::string image = "sky/pano.hdr";
  int status = 0;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class LeftoverTest : public testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverTest, RemovesOnlyTheToolsOwnTemporaries) {
  const LeftoverCase& c = GetParam();
  const TempDir cwd;
  WriteSunSky(cwd.path() / "sky/pano.hdr", 3, 4);
  const fs::path planted = cwd.path() / "sky" / c.path;
  fs::create_directories(planted.parent_path());
  if (c.directory) {
    fs::create_directory(planted);
  } else {
    test_support::WriteText(planted, "left by a killed run");
  }

  const ToolRun run = RunTool(SmallRun(c.image), cwd.path());
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(fs::exists(fs::symlink_status(planted)), !c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverTest,
    testing::Values(LeftoverCase{"StagedSkybox", ".skybox.dds.a1b2c3", true},
                    LeftoverCase{"StagedSun", ".sun.dds.zz9900", true},
                    LeftoverCase{"StagedShadow", ".shadow.dds.qwerty", true},
                    LeftoverCase{"ScratchCube", "tmp_skybox.dds", true},
                    // Swept before the image is read: a run that then fails still sweeps.
                    LeftoverCase{"ScratchCubeBeforeAMissingImage", "tmp_skybox.dds", true, false, "sky/missing.hdr", 1},
                    LeftoverCase{"StagedSunBeforeAMissingImage", ".sun.dds.abc123", true, false, "sky/missing.hdr", 1},
                    LeftoverCase{"StagedSunDebugFace", "debug/sun/.radiance_x_pos_face_0_mm_0.dds.abcdef", true},
                    LeftoverCase{"StagedShadowDebugFace", "debug/shadow/.radiance_z_neg_face_5_mm_6.dds.000000", true},
                    LeftoverCase{"CapitalsAreNotRandomCharacters", ".skybox.dds.A1B2C3", false},
                    LeftoverCase{"FiveRandomCharacters", ".skybox.dds.a1b2c", false},
                    LeftoverCase{"SevenRandomCharacters", ".skybox.dds.a1b2c3d", false},
                    LeftoverCase{"NotHidden", "skybox.dds.a1b2c3", false},
                    LeftoverCase{"NoOutputOfTheTool", ".notes.txt.a1b2c3", false},
                    LeftoverCase{"DebugFaceBesideTheCubes", ".radiance_x_pos_face_0_mm_0.dds.abcdef", false},
                    LeftoverCase{"CubeAmongTheDebugFaces", "debug/sun/.sun.dds.abcdef", false},
                    LeftoverCase{"NoSuchDebugFace", "debug/sun/.radiance_x_pos_face_0_mm_7.dds.abcdef", false},
                    LeftoverCase{"OtherDirectory", "other/.sun.dds.abcdef", false},
                    LeftoverCase{"DirectoryWithAStagingName", ".sun.dds.abcdef", false, true}),
    [](const testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

// RGBE (1, 1, 1, 1) in every texel: a luminance whose inverse overflows.
TEST(DarkSkyTest, ReportsABlackSunColourAndWarns) {
  const TempDir cwd;
  std::string image = "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 16\n";
  image.append(16 * 8 * 4, '\x01');
  test_support::WriteText(cwd.path() / "dark.hdr", image);

  const ToolRun run = RunTool(SmallRun("dark.hdr"), cwd.path());
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(test_support::Lines(run.out), testing::Contains("  sun color norm.: 0 0 0"));
  EXPECT_THAT(run.err, testing::StartsWith("envcube: warning: the sky is too dark for a sun colour"));
  EXPECT_EQ(test_support::Lines(run.err).size(), 1u) << run.err;
  EXPECT_THAT(ReportLine(run, "  sun dir: "),
              testing::AllOf(testing::Not(testing::HasSubstr("inf")), testing::Not(testing::HasSubstr("nan"))));
}

}  // namespace
