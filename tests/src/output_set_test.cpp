// The set of a run's outputs: nothing reaches its final name before the
// commit, everything does at it, and a set dropped uncommitted leaves the
// directory as it found it.
#include "src/output_set.h"

#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using test_support::ReadText;
using test_support::Snapshot;
using test_support::TempDir;
using test_support::WriteText;

namespace fs = std::filesystem;

// Two outputs in two folders, one replacing an earlier file, staged with their new bytes.
void StageTwo(const TempDir& dir, OutputSet& outputs) {
  WriteText(dir.path() / "a.dds", "earlier a");
  fs::create_directory(dir.path() / "sub");
  WriteText(outputs.Stage(dir.dir() + "a.dds").TempPath(), "new a");
  WriteText(outputs.Stage(dir.dir() + "sub/b.dds").TempPath(), "new b");
}

TEST(OutputSetTest, CommitPlacesEveryOutputAtOnce) {
  const TempDir dir;
  OutputSet outputs;
  StageTwo(dir, outputs);
  EXPECT_EQ(ReadText(dir.path() / "a.dds"), "earlier a");
  EXPECT_FALSE(fs::exists(dir.path() / "sub/b.dds"));

  outputs.Commit();
  EXPECT_EQ(Snapshot(dir.path()), (std::map<std::string, std::string>{
                                      {"a.dds", "new a"}, {"sub", "<dir>"}, {"sub/b.dds", "new b"}}));
}

TEST(OutputSetTest, DroppedUncommittedLeavesTheEarlierFiles) {
  const TempDir dir;
  {
    OutputSet outputs;
    StageTwo(dir, outputs);
  }
  EXPECT_EQ(Snapshot(dir.path()), (std::map<std::string, std::string>{{"a.dds", "earlier a"}, {"sub", "<dir>"}}));
}

}  // namespace
