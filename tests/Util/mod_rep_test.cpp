/*
 * Checks what ModRep lists from directory trees and workshop items, how it turns mods into
 * directories and paths back into names, and which input it refuses. Tests that scan build their
 * trees under relative paths, call Refresh and then read the lists; tests of plain name conversion
 * use a ModRep that was never refreshed. Most suites run one test body over a table of case
 * structs. Assertion failures go through one helper that compares the expression and, where
 * pinned, its place in ModRep.cpp, so moving code there means updating the numbers here.
 */
#include "Lib/Util/ModRep.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/io/io_exceptions.h"
#include "tests/Core/capture_cout.h"
#include "tests/Util/scratch_dir.h"

#include <boost/exception/get_error_info.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>

namespace {

using Mod = std::pair<std::string, int>;
using Mods = std::vector<Mod>;

// Runs call, which must fail the assertion expression; line 0 when the line is not pinned.
void ExpectAssert(const std::function<void()>& call, const std::string& expression, int line = 0) {
  // A failing assertion also prints its report to std::cout. The capture must exist before the
  // call, so that the report can be searched below.
  CoutCapture capture;
  try {
    call();
    ADD_FAILURE() << "no assertion " << expression;
  } catch (const AssertException& e) {
    const std::string text = "Assertion `" + expression + "' failed.";
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
    // ASSERT_NE leaves only this helper, not the test that called it, so the test goes on after a
    // failure here. It guards the dereference in the next check.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(*message, text);
    EXPECT_NE(capture.Text().find(text), std::string::npos) << capture.Text();
    const char* const* file = boost::get_error_info<boost::throw_file>(e);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(std::string(*file).find("Lib/Util/ModRep.cpp"), std::string::npos) << *file;
    if (line != 0) {
      const int* thrownLine = boost::get_error_info<boost::throw_line>(e);
      ASSERT_NE(thrownLine, nullptr);
      EXPECT_EQ(*thrownLine, line);
      // The printed report must name the same place as the exception, for example "ModRep.cpp:143:
      // ".
      EXPECT_NE(capture.Text().find("ModRep.cpp:" + std::to_string(line) + ": "), std::string::npos) << capture.Text();
    }
  }
}

// For comparing contents regardless of order. A set also swallows duplicates, so a caller that
// cares about them has to compare the sizes too.
std::set<Mod> AsSet(const Mods& mods) { return std::set<Mod>(mods.begin(), mods.end()); }

// The mod a host reads from a name IsModDirPath gives: a version in plain
// decimal after the last '_', else none (-1).
Mod ModOfDirName(const std::string& dirName) {
  // The last underscore counts, as names may contain others: "a_b_2" is mod "a_b" of version 2,
  // and "*123_1" is "*123" of version 1.
  const std::size_t split = dirName.rfind('_');
  if (split == std::string::npos) return {dirName, -1};
  const std::string version = dirName.substr(split + 1);
  // Fewer than 10 digits keeps the value at 999999999 or below, so std::stoi cannot overflow. "0"
  // is plain but "07" is not, because writing 7 back would give another directory name.
  const bool plain = !version.empty() && version.size() < 10 && (version == "0" || version[0] != '0') &&
                     version.find_first_not_of("0123456789") == std::string::npos;
  return plain ? Mod{dirName.substr(0, split), std::stoi(version)} : Mod{dirName, -1};
}

// A mod directory below the scratch directory, with or without "mod.lua".
void MakeMod(const std::string& path, bool modLua) {
  // The directory has to exist before a file can be written into it.
  MakeDir(path);
  if (modLua) WriteFile(path + "/mod.lua");
}

// --- Scanning the trees ---

struct ScanCase {
  const char* name;
  std::vector<std::pair<std::string, bool>> dirs;  // tree path, holds "mod.lua"
  Mods expected;
};
// Without this overload GoogleTest would show a case as the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class Scan : public testing::TestWithParam<ScanCase> {
 protected:
  // As a fixture member it exists before the test body starts and is destroyed after the ModRep
  // local to that body.
  ScratchDir m_scratch;
};

TEST_P(Scan, ListsTheModsOfEachTree) {
  for (const auto& dir : GetParam().dirs) MakeMod(dir.first, dir.second);
  ModRep rep("st/", "ud/");
  rep.Refresh({});
  EXPECT_EQ(AsSet(rep.GetModList()), AsSet(GetParam().expected));
  // The sets above would hide a mod listed twice; the size does not.
  EXPECT_EQ(rep.GetModList().size(), GetParam().expected.size());
  // Both lists agree even for the case with a directory under dlcs/: Refresh adds no entry for a
  // DLC found on disk.
  EXPECT_EQ(rep.GetModsAndDlcs(), rep.GetModList());
  for (const Mod& mod : rep.GetModList()) rep.GetModDir(mod);  // every entry is a valid argument
}

std::vector<std::pair<std::string, bool>> InTree(const std::string& tree,
                                                 std::vector<std::pair<std::string, bool>> dirs) {
  // dirs is a copy, so one shared table can be placed under several trees.
  for (auto& dir : dirs) dir.first = tree + dir.first;
  return dirs;
}

// The same entries give different lists per tree. Under mods/ only "alpha_3" gets a version;
// "gamma_2" has no mod.lua and "delta_07" has a leading zero, so both are listed under their whole
// names with -1. The strict trees drop these and "beta" altogether. Names that start with a prefix
// character are skipped everywhere, since they would read as mods of another tree.
const std::vector<std::pair<std::string, bool>> kMixed = {
    {"alpha_3", true}, {"beta", false}, {"gamma_2", false}, {"delta_07", true},
    {"_skip", false},  {"!skip", false}, {"?skip_1", true}, {"*skip", false}};
// Suffixes that are no plain int version, the last one being one above the largest int. The mods
// tree keeps such a directory as an unversioned mod under its whole name; a strict tree leaves it
// out.
const std::vector<std::pair<std::string, bool>> kBadVersions = {
    {"x_-1", true}, {"x_+1", true}, {"x_1a", true}, {"x_", true}, {"x_ 1", true}, {"x_2147483648", true}};
// Names GetModDir refuses: never listed.
const std::vector<std::pair<std::string, bool>> kUnsafe = {
    {".._1", true}, {"back\\slash", false}, {"back\\slash_2", true}, {"ok", false}};

// The case name becomes part of the test name, so it may contain only letters and digits. The
// "NoTrees" case shows that trees which do not exist count as empty and are no error, unlike the
// unreadable ones further down.
INSTANTIATE_TEST_SUITE_P(
    Trees, Scan,
    testing::Values(
        ScanCase{"ModsTree", InTree("mods/", kMixed), {{"alpha", 3}, {"beta", -1}, {"gamma_2", -1}, {"delta_07", -1}}},
        ScanCase{"StagingTreeIsStrict", InTree("st/", kMixed), {{"?alpha", 3}}},
        ScanCase{"UserdataTreeIsStrict", InTree("ud/", kMixed), {{"!alpha", 3}}},
        ScanCase{"LastUnderscoreSplits", {{"mods/a_b_2", true}}, {{"a_b", 2}}},
        ScanCase{"ModLuaMayBeADirectory", {{"mods/m_4", false}, {"mods/m_4/mod.lua", false}}, {{"m", 4}}},
        ScanCase{"BadVersionsInModsTree",
                 InTree("mods/", kBadVersions),
                 {{"x_-1", -1}, {"x_+1", -1}, {"x_1a", -1}, {"x_", -1}, {"x_ 1", -1}, {"x_2147483648", -1}}},
        ScanCase{"BadVersionsInStrictTree", InTree("st/", kBadVersions), {}},
        ScanCase{"LargestVersion", {{"st/big_2147483647", true}}, {{"?big", 2147483647}}},
        ScanCase{"UnsafeNamesSkipped", InTree("mods/", kUnsafe), {{"ok", -1}}},
        ScanCase{"NoTrees", {}, {}},
        ScanCase{"AllTrees",
                 {{"mods/m", false}, {"st/s_0", true}, {"ud/u_1", true}, {"dlcs/d_1", true}},
                 {{"m", -1}, {"?s", 0}, {"!u", 1}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Versions sort as numbers, so 2 comes before 10 although the directory name "m_10" sorts before
// "m_2". The value -1 for no version comes first by the same order, and GetModList is the same
// data flattened.
TEST(ScanVersions, SortedWithUnversionedFirst) {
  ScratchDir scratch;
  MakeMod("mods/m_10", true);
  MakeMod("mods/m", false);
  MakeMod("mods/m_2", true);
  ModRep rep("st/", "ud/");
  rep.Refresh({});
  using Versions = std::vector<std::pair<std::string, std::vector<int>>>;
  EXPECT_EQ(rep.GetModVersions(), (Versions{{"m", {-1, 2, 10}}}));
  EXPECT_EQ(rep.GetModList(), (Mods{{"m", -1}, {"m", 2}, {"m", 10}}));
}

// --- Trees that cannot be read ---

// Root reads through permission bits by these two capabilities; a process
// without them obeys the bits like any user.
void DropPermissionOverride() {
  // A pid of 0 means the calling thread. Version 3 of the interface splits the capability sets
  // into two 32-bit halves, hence the array.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  // Both capabilities have numbers below 32, so their bits lie in the first half. Only the
  // effective set changes, as that is the one the kernel consults for file access.
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  syscall(SYS_capset, &header, data);
}

// Runs a refresh that must fail (in a child, which gives up the override) and
// writes on standard error how it failed and whether the state stayed.
[[noreturn]] void RefreshThatFails(ModRep& rep, const Mods& before) {
  DropPermissionOverride();
  std::string outcome = "no exception";
  {
    // The inner scope ends the capture of std::cout before the outcome is written.
    CoutCapture capture;
    try {
      // Item 6 is new and item 5 is absent, so a refresh that replaced its state before failing
      // would show up in both checks below.
      rep.Refresh({{"6", "W/6/"}});
    } catch (const io::ReadException& e) {
      const std::string* path = boost::get_error_info<error_infos::io::FileName>(e);
      outcome = "ReadException for " + (path ? *path : std::string("no path"));
      if (capture.Text().find("Unhandled exception") == std::string::npos) outcome += ", no report";
    }
  }
  if (rep.GetModList() != before) outcome += ", list changed";
  std::string name;
  // The list alone does not prove that the map of workshop paths survived; "W/5/a" is recognised
  // only while item 5 is still registered.
  if (!rep.IsModDirPath("W/5/a", name)) outcome += ", workshop item lost";
  std::cerr << outcome;
  // The death test needs the child to end by itself. std::exit destroys no automatic objects, and
  // the fixture is not torn down in the child, so the scratch directory stays for the parent.
  std::exit(0);
}

struct FaultCase {
  const char* name;
  // Differs between cases so that one staging tree can lie below a directory that gets locked.
  const char* stagingPath;
  std::vector<std::string> dirs;  // made before the first refresh
  const char* loop;               // becomes a link to itself, or null
  const char* locked;             // loses every permission, or null
  const char* failingPath;        // the path the exception names
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RefreshFault : public testing::TestWithParam<FaultCase> {
 protected:
  ScratchDir m_scratch;
};

// Each case refreshes once while all is readable, damages the tree, and then expects the second
// refresh to fail without touching the first one's results.
TEST_P(RefreshFault, ReachesTheCallerAsReadExceptionAndKeepsState) {
  const FaultCase& c = GetParam();
  MakeMod("mods/alpha_3", true);
  for (const std::string& dir : c.dirs) MakeDir(dir);
  ModRep rep(c.stagingPath, "ud/");
  rep.Refresh({{"5", "W/5/"}});
  const Mods before = rep.GetModList();
  if (c.loop) {
    // A symlink cannot be created over an existing entry, so that goes first. The target is the
    // bare file name, which resolves relative to the link's own directory: "mods/alpha_3/mod.lua"
    // points to "mod.lua" and thus to itself.
    boost::filesystem::remove_all(c.loop);
    boost::filesystem::create_symlink(boost::filesystem::path(c.loop).filename(), c.loop);
  }
  if (c.locked) boost::filesystem::permissions(c.locked, boost::filesystem::no_perms);
  // The statement runs in a child process, so the dropped capabilities do not reach later tests.
  // The pattern is anchored at both ends: an outcome with an addition such as ", list changed"
  // does not match.
  EXPECT_EXIT(RefreshThatFails(rep, before), testing::ExitedWithCode(0),
              std::string("^ReadException for ") + c.failingPath + "$");
  // Gives the owner access again, without which the tree below could not be cleaned up.
  if (c.locked) boost::filesystem::permissions(c.locked, boost::filesystem::owner_all);
}

// The expected path tells which step failed. Without permissions on "mods/alpha_3" the look at the
// mod.lua inside fails, so that file is named; without permissions on "mods" the listing fails, so
// the tree is named.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefreshFault,
    testing::Values(
        FaultCase{"UnreadableModDir", "st/", {}, nullptr, "mods/alpha_3", "mods/alpha_3/mod.lua"},
        FaultCase{"LoopingModLua", "st/", {}, "mods/alpha_3/mod.lua", nullptr, "mods/alpha_3/mod.lua"},
        FaultCase{"UnreadableModsTree", "st/", {}, nullptr, "mods", "mods/"},
        // A link to itself cannot be stat'ed: the listing fails.
        FaultCase{"LoopingEntryInModsTree", "st/", {}, "mods/loop", nullptr, "mods/"},
        FaultCase{"LoopingTree", "st/", {}, "st", nullptr, "st/"},
        FaultCase{"TreeBelowUnreadableDir", "locked/st/", {"locked/st"}, nullptr, "locked", "locked/st/"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// --- Workshop items ---

TEST(Workshop, RegisteredItemsAreModsOfVersionOne) {
  ScratchDir scratch;
  ModRep rep("st/", "ud/");
  rep.Refresh({{"123", "W/123/"}});
  EXPECT_EQ(rep.GetModList(), (Mods{{"*123", 1}}));
  EXPECT_EQ(rep.GetModDir("*123", 1), "W/123/");
  EXPECT_EQ(rep.GetModDir(Mod{"*123", 1}), "W/123/");
  std::string name;
  EXPECT_TRUE(rep.IsModDirPath("W/123/res/a.txt", name));
  EXPECT_EQ(name, "*123_1");
  // The version is checked before the id is looked up: a registered id with version 0 fails on the
  // version, an unknown id with version 1 on the lookup.
  ExpectAssert([&] { rep.GetModDir("*123", 0); }, "version == 1", 143);
  ExpectAssert([&] { rep.GetModDir("*999", 1); }, "it != m_workshopId2path.end()", 145);
}

TEST(Workshop, RefreshReplacesItems) {
  ScratchDir scratch;
  ModRep rep("st/", "ud/");
  rep.Refresh({{"1", "W/1/"}});
  // Refresh replaces the items instead of merging them, so the caller has to pass the full set
  // each time.
  rep.Refresh({{"2", "W/2/"}});
  EXPECT_EQ(rep.GetModList(), (Mods{{"*2", 1}}));
  ExpectAssert([&] { rep.GetModDir("*1", 1); }, "it != m_workshopId2path.end()", 145);
}

// A repeated id fails, and the previous map and lists stay whole.
TEST(Workshop, RepeatedIdFailsAndKeepsPreviousState) {
  ScratchDir scratch;
  MakeMod("mods/alpha_3", true);
  ModRep rep("st/", "ud/");
  rep.Refresh({{"5", "W/5/"}});
  const Mods before = rep.GetModList();
  // Added after the first refresh, so a failed refresh that had already taken over its new scan
  // would show "beta" in the list.
  MakeMod("mods/beta", false);
  ExpectAssert([&] { rep.Refresh({{"6", "W/6/"}, {"7", "W/7/"}, {"7", "W/other/"}}); }, "pr2.second", 98);
  EXPECT_EQ(rep.GetModList(), before);
  EXPECT_EQ(rep.GetModsAndDlcs(), before);
  EXPECT_EQ(rep.GetModDir("*5", 1), "W/5/");
  // Item 6 stood before the repeated id and was acceptable by itself; it must not stay behind from
  // the failed call.
  ExpectAssert([&] { rep.GetModDir("*6", 1); }, "it != m_workshopId2path.end()", 145);
}

struct HostileIdCase {
  const char* name;
  std::string id;
};
void PrintTo(const HostileIdCase& c, std::ostream* os) { *os << c.name; }

class HostileWorkshopId : public testing::TestWithParam<HostileIdCase> {
 protected:
  ScratchDir m_scratch;
};

// Only ids of decimal digits are items: any other would carry a path, or no
// id at all, into the mod's name.
TEST_P(HostileWorkshopId, IsSkipped) {
  // The name the item would have had if it had been accepted.
  const std::string key = "*" + GetParam().id;
  ModRep rep("st/", "ud/");
  // The valid item beside the bad one shows that a bad id is left out by itself and does not fail
  // the whole refresh.
  rep.Refresh({{"7", "W/7/"}, {GetParam().id, "W/hostile/"}});
  EXPECT_EQ(rep.GetModList(), (Mods{{"*7", 1}}));
  EXPECT_EQ(rep.GetModsAndDlcs(), (Mods{{"*7", 1}}));
  std::string name = "unchanged";
  EXPECT_FALSE(rep.IsModDirPath("W/hostile/a", name));
  // The output argument is written only when a mod is found.
  EXPECT_EQ(name, "unchanged");
  ExpectAssert([&] { rep.GetModDir(key, 1); }, "it != m_workshopId2path.end()", 145);
  EXPECT_EQ(rep.GetWorkshopId(key, 1), "");
  EXPECT_EQ(rep.GetModUrl(key, 1), "");
}

// The id with a NUL is given with its length, 4. Built from the literal alone the string would
// stop at the NUL and be "9", which is a valid id.
INSTANTIATE_TEST_SUITE_P(Ids, HostileWorkshopId,
                         testing::Values(HostileIdCase{"Empty", ""}, HostileIdCase{"ParentPath", "../../etc"},
                                         HostileIdCase{"Negative", "-1"}, HostileIdCase{"Plus", "+1"},
                                         HostileIdCase{"NulThenPath", std::string("9\0/x", 4)},
                                         HostileIdCase{"TrailingLetter", "12a"}, HostileIdCase{"LeadingSpace", " 12"}),
                         [](const testing::TestParamInfo<HostileIdCase>& info) { return std::string(info.param.name); });

TEST(Workshop, LeadingZerosAreDigits) {
  ScratchDir scratch;
  ModRep rep("st/", "ud/");
  // The id stays text. Reading it as a number would turn "007" into "7" and name another item.
  rep.Refresh({{"007", "W/007/"}});
  EXPECT_EQ(rep.GetModList(), (Mods{{"*007", 1}}));
  EXPECT_EQ(rep.GetWorkshopId("*007", 1), "007");
}

// --- Directories of names ---

struct DirCase {
  const char* name;
  Mod mod;
  const char* expected;
};
void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

// Needs no scratch directory: outside the workshop the directory follows from the name, the
// version and the tree paths alone, whether or not it exists on disk.
class ModDir : public testing::TestWithParam<DirCase> {};

TEST_P(ModDir, DerivedFromNameAndVersion) {
  const ModRep rep("st/", "ud/");
  EXPECT_EQ(rep.GetModDir(GetParam().mod), GetParam().expected);
}

// The prefix picks the tree and is dropped from the directory name, and -1 leaves out the suffix.
// Dots are refused only when the whole name is "." or "..", so "a..b" and "..." pass.
INSTANTIATE_TEST_SUITE_P(Names, ModDir,
                         testing::Values(DirCase{"Versioned", {"alpha", 3}, "mods/alpha_3/"},
                                         DirCase{"Unversioned", {"beta", -1}, "mods/beta/"},
                                         DirCase{"VersionZero", {"beta", 0}, "mods/beta_0/"},
                                         DirCase{"Dlc", {"_extra", 1}, "dlcs/extra_1/"},
                                         DirCase{"Staging", {"?alpha", 3}, "st/alpha_3/"},
                                         DirCase{"Userdata", {"!u", 0}, "ud/u_0/"},
                                         DirCase{"DotsInsideName", {"a..b", -1}, "mods/a..b/"},
                                         DirCase{"ThreeDots", {"...", -1}, "mods/.../"}),
                         [](const testing::TestParamInfo<DirCase>& info) { return std::string(info.param.name); });

// The general checks come first, then the rule of the tree that the prefix selects: a DLC has
// version 1 only, staging and userdata mods need 0 or more, and only the mods tree accepts -1.
TEST(ModDirChecks, VersionAssertions) {
  const ModRep rep("st/", "ud/");
  ExpectAssert([&] { rep.GetModDir("", 1); }, "!name.empty()", 128);
  ExpectAssert([&] { rep.GetModDir("beta", -2); }, "version >= -1", 129);
  ExpectAssert([&] { rep.GetModDir("_extra", -1); }, "version == 1", 133);
  ExpectAssert([&] { rep.GetModDir("_extra", 2); }, "version == 1", 133);
  ExpectAssert([&] { rep.GetModDir("?alpha", -1); }, "version >= 0", 138);
  ExpectAssert([&] { rep.GetModDir("!u", -1); }, "version >= 0", 150);
}

struct UnsafeCase {
  const char* name;
  Mod mod;
};
void PrintTo(const UnsafeCase& c, std::ostream* os) { *os << c.name; }

// The versions in these cases are valid for their prefixes, so the name check is the one that has
// to fail.
class UnsafeName : public testing::TestWithParam<UnsafeCase> {};

// Names from outside must not leave their tree.
TEST_P(UnsafeName, AssertsBeforeBuildingAPath) {
  const ModRep rep("st/", "ud/");
  ExpectAssert([&] { rep.GetModDir(GetParam().mod); }, "IsPlainName(modName)");
}

// The check applies to the name after its prefix: "_" and "?" leave an empty name and "_.." leaves
// "..". The NUL case passes its length, since the string would otherwise end at "a".
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeName,
    testing::Values(UnsafeCase{"Dot", {".", -1}}, UnsafeCase{"DotDot", {"..", -1}},
                    UnsafeCase{"DotDotVersioned", {"..", 1}}, UnsafeCase{"Slash", {"a/b", 1}},
                    UnsafeCase{"LeadingSlash", {"/etc", -1}}, UnsafeCase{"Backslash", {"a\\b", -1}},
                    UnsafeCase{"Nul", {std::string("a\0b", 3), -1}}, UnsafeCase{"DlcEmpty", {"_", 1}},
                    UnsafeCase{"DlcDotDot", {"_..", 1}}, UnsafeCase{"DlcSlash", {"_../../x", 1}},
                    UnsafeCase{"StagingEmpty", {"?", 0}}, UnsafeCase{"StagingDotDot", {"?..", 0}},
                    UnsafeCase{"StagingSlash", {"?a/../../b", 0}}, UnsafeCase{"UserdataDot", {"!.", 0}},
                    UnsafeCase{"UserdataBackslash", {"!..\\x", 0}}),
    [](const testing::TestParamInfo<UnsafeCase>& info) { return std::string(info.param.name); });

TEST(DlcDir, UnsafeDlcNamesAssert) {
  const ModRep rep("st/", "ud/");
  // GetDlcDir takes the name without "_" and gives the same directory as GetModDir does for
  // {"_extra", 1}.
  EXPECT_EQ(rep.GetDlcDir("extra"), "dlcs/extra_1/");
  ExpectAssert([&] { rep.GetDlcDir(""); }, "IsPlainName(modName)");
  ExpectAssert([&] { rep.GetDlcDir(".."); }, "IsPlainName(modName)");
  ExpectAssert([&] { rep.GetDlcDir("x/y"); }, "IsPlainName(modName)");
}

// --- Paths inside mod directories ---

struct PathCase {
  const char* name;
  const char* path;
  bool inside;
  const char* outName;  // outName after the call; it starts as "unchanged"
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class ModDirPath : public testing::TestWithParam<PathCase> {
 protected:
  ScratchDir m_scratch;
};

TEST_P(ModDirPath, TellsTheModAPathLiesIn) {
  ModRep rep("st/", "ud/");
  // The items cover a directory with a trailing slash, one without, and an empty one. An empty
  // prefix matches any string, so the last must be kept from claiming every path.
  rep.Refresh({{"123", "W/123/"}, {"9", "W/9"}, {"5", ""}});
  std::string name = "unchanged";
  EXPECT_EQ(rep.IsModDirPath(GetParam().path, name), GetParam().inside);
  EXPECT_EQ(name, GetParam().outName);
  // The mod the name tells has the directory the path lies in.
  if (GetParam().inside) {
    // Takes the way back: "*123_1" becomes {"*123", 1}, whose directory "W/123/" must begin the
    // path. This keeps IsModDirPath and GetModDir in agreement.
    EXPECT_THAT(GetParam().path, testing::StartsWith(rep.GetModDir(ModOfDirName(name))));
  }
}

// A tree path counts only if its directory name is one that GetModDir would build. "st/a_01" fails
// because version 1 is written "a_1", and "dlcs/extra_2" because a DLC has version 1 only.
INSTANTIATE_TEST_SUITE_P(
    Paths, ModDirPath,
    testing::Values(PathCase{"ModsTree", "mods/alpha_3/res/x.lua", true, "alpha_3"},
                    PathCase{"DlcTree", "dlcs/extra_1/a", true, "_extra_1"},
                    PathCase{"StagingTree", "st/a_1/x", true, "?a_1"},
                    PathCase{"UserdataTree", "ud/u_0/", true, "!u_0"},
                    // Directories that GetModDir gives for no mod.
                    PathCase{"EmptyDirName", "mods//x", false, "unchanged"},
                    PathCase{"DotDirName", "mods/./x", false, "unchanged"},
                    PathCase{"BackslashInDirName", "mods/a\\b/x", false, "unchanged"},
                    PathCase{"DlcNameInModsTree", "mods/_x/a", false, "unchanged"},
                    PathCase{"DlcWithoutVersion", "dlcs/extra/a", false, "unchanged"},
                    PathCase{"DlcOtherVersion", "dlcs/extra_2/a", false, "unchanged"},
                    PathCase{"DlcEmptyName", "dlcs/_1/a", false, "unchanged"},
                    PathCase{"StagingWithoutVersion", "st/beta/x", false, "unchanged"},
                    PathCase{"StagingLeadingZero", "st/a_01/x", false, "unchanged"},
                    PathCase{"UserdataNegativeVersion", "ud/u_-1/x", false, "unchanged"},
                    PathCase{"Elsewhere", "elsewhere/x", false, "unchanged"},
                    PathCase{"NoTreePrefix", "mods", false, "unchanged"},
                    PathCase{"Workshop", "W/123/res/a.txt", true, "*123_1"},
                    PathCase{"WorkshopDirWithoutSlashItself", "W/9", true, "*9_1"},
                    PathCase{"WorkshopDirWithoutSlashBelow", "W/9/a", true, "*9_1"},
                    // A directory is more than a string prefix: "W/9" does not hold "W/90", and "" holds nothing.
                    PathCase{"WorkshopDirWithoutSlashSibling", "W/90/a", false, "unchanged"},
                    PathCase{"EmptyWorkshopDirMatchesNothing", "anything/else", false, "unchanged"},
                    // A ".." component leaves the tree.
                    PathCase{"ParentOutOfMods", "mods/../../x", false, "unchanged"},
                    PathCase{"ParentInsideMod", "mods/a/../../etc/x", false, "unchanged"},
                    PathCase{"ParentOutOfWorkshop", "W/123/../../x", false, "unchanged"},
                    PathCase{"DotsInName", "mods/a..b/x", true, "a..b"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A path inside the mods tree needs a second slash to end the directory name. Without one the call
// asserts instead of returning false, so callers must not pass the tree itself or a file directly
// in it.
TEST(ModDirPathChecks, TreeWithoutModDirectoryAsserts) {
  const ModRep rep("st/", "ud/");
  std::string name;
  ExpectAssert([&] { rep.IsModDirPath("mods/", name); }, "pos1 != std::string::npos", 172);
  ExpectAssert([&] { rep.IsModDirPath("mods/file.txt", name); }, "pos1 != std::string::npos", 172);
}

TEST(ModDirPathChecks, ModsTreeIsTriedFirst) {
  // The staging tree lies inside the mods tree here, so both prefixes match. "st" is a valid mod
  // name, and the mods tree therefore wins over "?a_1".
  const ModRep rep("mods/st/", "ud/");
  std::string name;
  EXPECT_TRUE(rep.IsModDirPath("mods/st/a_1/x", name));
  EXPECT_EQ(name, "st");
}

// "_st" names no mod of the mods tree, so the path is the staging mod's.
TEST(ModDirPathChecks, NextTreeWhenTheNameIsNoModsOfTheFirst) {
  const ModRep rep("mods/_st/", "ud/");
  std::string name;
  EXPECT_TRUE(rep.IsModDirPath("mods/_st/a_1/x", name));
  EXPECT_EQ(name, "?a_1");
  EXPECT_EQ(rep.GetModDir("?a", 1), "mods/_st/a_1/");
}

// --- Names of mods ---

TEST(ModUrl, LinkOnlyForNumericWorkshopIds) {
  const ModRep rep("st/", "ud/");
  EXPECT_EQ(rep.GetModUrl("alpha", 3), "");
  EXPECT_EQ(rep.GetModUrl("*123", 1), "steam://url/CommunityFilePage/123");
  EXPECT_EQ(rep.GetModUrl("*12a", 1), "");
  EXPECT_EQ(rep.GetModUrl("*12/../x", 1), "");
  EXPECT_EQ(rep.GetModUrl("*", 1), "");
  ExpectAssert([&] { rep.GetModUrl("", 1); }, "!name.empty()", 206);
}

TEST(WorkshopId, NameAfterTheStar) {
  const ModRep rep("st/", "ud/");
  EXPECT_EQ(rep.GetWorkshopId("*123", 1), "123");
  EXPECT_EQ(rep.GetWorkshopId("*", 1), "");
  // A mod without the star prefix has no workshop id, which is reported as an empty string and not
  // as an error.
  EXPECT_EQ(rep.GetWorkshopId("?x", 0), "");
  ExpectAssert([&] { rep.GetWorkshopId("", 1); }, "!name.empty()", 216);
}

TEST(ModSource, FromThePrefix) {
  const ModRep rep("st/", "ud/");
  // An empty name counts as source 0 here, whereas GetModUrl and GetWorkshopId assert on it.
  const std::pair<const char*, int> cases[] = {{"alpha", 0}, {"_extra", 0}, {"", 0},
                                               {"?a", 1},    {"!u", 2},     {"*123", 3}};
  for (const auto& c : cases) EXPECT_EQ(rep.GetModSource(c.first), c.second) << c.first;
}

TEST(StagingMods, OnlyStagingEntriesInListOrder) {
  ScratchDir scratch;
  MakeMod("mods/m", false);
  MakeMod("st/b_1", true);
  MakeMod("st/a_2", true);
  MakeMod("st/a_0", true);
  MakeMod("ud/u_1", true);
  ModRep rep("st/", "ud/");
  rep.Refresh({{"7", "W/7/"}});
  // The expected order is taken from GetModList, so the test does not repeat the sorting rule. The
  // check against a fixed set is needed as well, since two empty lists would also be equal.
  Mods expected;
  for (const Mod& mod : rep.GetModList()) {
    if (mod.first[0] == '?') expected.push_back(mod);
  }
  EXPECT_EQ(AsSet(expected), (std::set<Mod>{{"?a", 0}, {"?a", 2}, {"?b", 1}}));
  EXPECT_EQ(rep.GetStagingMods(), expected);
}

// --- Construction ---

TEST(Construction, TreePathsMustEndInSlash) {
  // The staging path is checked before the userdata path, so two empty paths report the first
  // expression. Testing empty() first matters because back() on an empty string is undefined.
  struct Case {
    const char* staging;
    const char* userdata;
    const char* expression;
    int line;
  };
  const Case cases[] = {
      {"st", "ud/", "!m_stagingPath.empty() && m_stagingPath.back() == '/'", 75},
      {"", "", "!m_stagingPath.empty() && m_stagingPath.back() == '/'", 75},
      {"st/", "ud", "!m_userdataModPath.empty() && m_userdataModPath.back() == '/'", 76},
      {"st/", "", "!m_userdataModPath.empty() && m_userdataModPath.back() == '/'", 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.staging) + " | " + c.userdata);
    // The object is built inside the lambda so that the exception from the constructor reaches the
    // helper.
    ExpectAssert([&] { ModRep rep(c.staging, c.userdata); }, c.expression, c.line);
  }
}

TEST(Construction, NewRepositoryIsEmpty) {
  // The constructor does not scan; the lists stay empty until the first Refresh.
  const ModRep rep("st/", "ud/");
  EXPECT_TRUE(rep.GetModVersions().empty());
  EXPECT_TRUE(rep.GetModsAndDlcs().empty());
  EXPECT_TRUE(rep.GetStagingMods().empty());
}

// Other tests write these characters out in their names, so a changed prefix has to be carried
// over there. The mods tree has the empty prefix, which is why names found in it must not start
// with one of the other four.
TEST(Prefixes, Strings) {
  EXPECT_EQ(g_modPrefix, "");
  EXPECT_EQ(g_dlcPrefix, "_");
  EXPECT_EQ(g_stagingPrefix, "?");
  EXPECT_EQ(g_workshopPrefix, "*");
  EXPECT_EQ(g_userdataPrefix, "!");
}

}  // namespace
