// Runs stopped by a signal, and a lock file that is a link: Linux only, for
// its signals and its links.
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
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

bool AnyHidden(const fs::path& dir) {
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().u8string();
    if (name[0] == '.' && name != kLockFileName) return true;
  }
  return false;
}

struct SignalCase {
  const char* name;
  int signal;
  // When the signal is sent: once this holds of the output directory.
  std::function<bool(const fs::path& outDir)> ready;
  std::string shell;  // before `exec` of the tool
  int status;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class StoppedRunTest : public testing::TestWithParam<SignalCase> {};

// The run is big enough (a 512-texel sky) to be caught with its temporaries
// on disk; the earlier run converted another sky, so any output put in place
// would show.
TEST_P(StoppedRunTest, LeavesNoTemporaryAndTheEarlierSetWhole) {
  const SignalCase& c = GetParam();
  const TempDir cwd, pidDir;
  fs::create_directories(cwd.path() / "sky");
  test_support::WriteConstantSky((cwd.path() / "sky/old.hdr").u8string(), 16, 8, {0.5f, 1.0f, 2.0f});
  test_support::WriteSky((cwd.path() / "sky/new.hdr").u8string(), 64, 32, [](int x, int y) {
    return x == 9 && y == 20 ? test_support::Rgb{100.0f, 90.0f, 80.0f} : test_support::Rgb{0.1f, 0.2f, 0.3f};
  });
  ASSERT_EQ(RunTool({"skySize", "8", "envSize", "128", "sky/old.hdr"}, cwd.path()).status, 0);
  const std::map<std::string, std::string> before = Snapshot(cwd.path() / "sky");

  const fs::path pidFile = pidDir.path() / "pid";
  ToolRun run;
  std::atomic<bool> ended{false};
  std::thread tool([&] {
    run = RunTool({"skySize", "512", "envSize", "256", "sky/new.hdr"}, cwd.path(),
                  c.shell + "echo $$ >'" + pidFile.u8string() + "' && exec ");
    ended = true;
  });
  std::string pid;
  while (pid.empty() || pid.back() != '\n') pid = test_support::ReadText(pidFile);
  while (!ended && !c.ready(cwd.path() / "sky")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A process that has ended gives its id back to the system: nothing is sent then.
  const bool caught = !ended;
  if (caught) {
    EXPECT_EQ(::kill(static_cast<pid_t>(std::stol(pid)), c.signal), 0);
  }
  tool.join();
  ASSERT_TRUE(caught) << "the run ended before it could be stopped";

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_THAT(Temporaries(cwd.path()), testing::IsEmpty());
  if (c.status != 0) {
    EXPECT_EQ(Snapshot(cwd.path() / "sky"), before);
  } else {
    EXPECT_NE(Snapshot(cwd.path() / "sky"), before);
  }
}

bool ScratchCubeExists(const fs::path& dir) { return fs::exists(dir / "tmp_skybox.dds"); }
bool ShadowFacesStaged(const fs::path& dir) { return AnyHidden(dir / "debug/shadow"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedRunTest,
    testing::Values(SignalCase{"TerminatedWithTheScratchCube", SIGTERM, ScratchCubeExists, "", 128 + SIGTERM},
                    SignalCase{"InterruptedWhileStagingDebugFaces", SIGINT, ShadowFacesStaged, "", 128 + SIGINT},
                    SignalCase{"HungUpWithTheSkyboxStaged", SIGHUP, [](const fs::path& dir) { return AnyHidden(dir); },
                               "", 128 + SIGHUP},
                    // As under nohup: a signal the parent ignores stays ignored, and the run completes.
                    SignalCase{"IgnoredHangUpLetsTheRunFinish", SIGHUP, ScratchCubeExists, "trap '' HUP && ", 0}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// The lock is never taken through a link: a link there fails the run before
// anything is read, and its target stays as it was.
TEST(LockFileTest, LinkInItsPlaceFailsTheRun) {
  const TempDir cwd;
  fs::create_directories(cwd.path() / "sky");
  test_support::WriteConstantSky((cwd.path() / "sky/pano.hdr").u8string(), 16, 8, {1, 1, 1});
  test_support::WriteText(cwd.path() / "victim", "victim");
  fs::create_symlink("../victim", cwd.path() / "sky" / kLockFileName);

  const ToolRun run = RunTool({"skySize", "8", "envSize", "128", "sky/pano.hdr"}, cwd.path());
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            std::string("envcube: cannot write sky/") + kLockFileName + ": Too many levels of symbolic links\n");
  EXPECT_EQ(test_support::ReadText(cwd.path() / "victim"), "victim");
  EXPECT_TRUE(fs::is_symlink(cwd.path() / "sky" / kLockFileName));
}

}  // namespace
