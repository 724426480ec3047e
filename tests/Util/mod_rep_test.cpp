#include "Lib/Util/ModRep.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/io/io_exceptions.h"
#include "tests/Core/capture_cout.h"
#include "tests/Util/scratch_dir.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using Mod = std::pair<std::string, int>;
using Mods = std::vector<Mod>;

// Runs call, which must fail the assertion expression; line 0 when the line is not pinned.
void ExpectAssert(const std::function<void()>& call, const std::string& expression, int line = 0) {
  CoutCapture capture;
  try {
    call();
    ADD_FAILURE() << "no assertion " << expression;
  } catch (const AssertException& e) {
    const std::string text = "Assertion `" + expression + "' failed.";
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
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
      EXPECT_NE(capture.Text().find("ModRep.cpp:" + std::to_string(line) + ": "), std::string::npos) << capture.Text();
    }
  }
}

std::set<Mod> AsSet(const Mods& mods) { return std::set<Mod>(mods.begin(), mods.end()); }

// A mod directory below the scratch directory, with or without "mod.lua".
void MakeMod(const std::string& path, bool modLua) {
  MakeDir(path);
  if (modLua) WriteFile(path + "/mod.lua");
}

// --- Scanning the trees ---

struct ScanCase {
  const char* name;
  std::vector<std::pair<std::string, bool>> dirs;  // tree path, holds "mod.lua"
  Mods expected;
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class Scan : public testing::TestWithParam<ScanCase> {
 protected:
  ScratchDir m_scratch;
};

TEST_P(Scan, ListsTheModsOfEachTree) {
  for (const auto& dir : GetParam().dirs) MakeMod(dir.first, dir.second);
  ModRep rep("st/", "ud/");
  rep.Refresh({});
  EXPECT_EQ(AsSet(rep.GetModList()), AsSet(GetParam().expected));
  EXPECT_EQ(rep.GetModList().size(), GetParam().expected.size());
  EXPECT_EQ(rep.GetModsAndDlcs(), rep.GetModList());
  for (const Mod& mod : rep.GetModList()) rep.GetModDir(mod);  // every entry is a valid argument
}

std::vector<std::pair<std::string, bool>> InTree(const std::string& tree,
                                                 std::vector<std::pair<std::string, bool>> dirs) {
  for (auto& dir : dirs) dir.first = tree + dir.first;
  return dirs;
}

const std::vector<std::pair<std::string, bool>> kMixed = {
    {"alpha_3", true}, {"beta", false}, {"gamma_2", false}, {"delta_07", true},
    {"_skip", false},  {"!skip", false}, {"?skip_1", true}, {"*skip", false}};
const std::vector<std::pair<std::string, bool>> kBadVersions = {
    {"x_-1", true}, {"x_+1", true}, {"x_1a", true}, {"x_", true}, {"x_ 1", true}, {"x_2147483648", true}};
// Names GetModDir refuses: never listed.
const std::vector<std::pair<std::string, bool>> kUnsafe = {
    {".._1", true}, {"back\\slash", false}, {"back\\slash_2", true}, {"ok", false}};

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

// A link to itself cannot be stat'ed: the listing fails with its report.
TEST(ScanErrors, UnreadableEntryFailsAndKeepsState) {
  ScratchDir scratch;
  MakeMod("mods/alpha_3", true);
  ModRep rep("st/", "ud/");
  rep.Refresh({{"5", "W/5/"}});
  boost::filesystem::create_symlink("loop", "mods/loop");
  CoutCapture capture;
  EXPECT_THROW(rep.Refresh({}), io::ReadException);
  EXPECT_NE(capture.Text().find("Unhandled exception"), std::string::npos);
  EXPECT_EQ(AsSet(rep.GetModList()), (std::set<Mod>{{"alpha", 3}, {"*5", 1}}));
  EXPECT_EQ(rep.GetModDir("*5", 1), "W/5/");
}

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
  ExpectAssert([&] { rep.GetModDir("*123", 0); }, "version == 1", 143);
  ExpectAssert([&] { rep.GetModDir("*999", 1); }, "it != m_workshopId2path.end()", 145);
}

TEST(Workshop, RefreshReplacesItems) {
  ScratchDir scratch;
  ModRep rep("st/", "ud/");
  rep.Refresh({{"1", "W/1/"}});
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
  MakeMod("mods/beta", false);
  ExpectAssert([&] { rep.Refresh({{"6", "W/6/"}, {"7", "W/7/"}, {"7", "W/other/"}}); }, "pr2.second", 98);
  EXPECT_EQ(rep.GetModList(), before);
  EXPECT_EQ(rep.GetModsAndDlcs(), before);
  EXPECT_EQ(rep.GetModDir("*5", 1), "W/5/");
  ExpectAssert([&] { rep.GetModDir("*6", 1); }, "it != m_workshopId2path.end()", 145);
}

// --- Directories of names ---

struct DirCase {
  const char* name;
  Mod mod;
  const char* expected;
};
void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class ModDir : public testing::TestWithParam<DirCase> {};

TEST_P(ModDir, DerivedFromNameAndVersion) {
  const ModRep rep("st/", "ud/");
  EXPECT_EQ(rep.GetModDir(GetParam().mod), GetParam().expected);
}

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

class UnsafeName : public testing::TestWithParam<UnsafeCase> {};

// Names from outside must not leave their tree.
TEST_P(UnsafeName, AssertsBeforeBuildingAPath) {
  const ModRep rep("st/", "ud/");
  ExpectAssert([&] { rep.GetModDir(GetParam().mod); }, "IsPlainName(modName)");
}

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
  rep.Refresh({{"123", "W/123/"}, {"9", "W/9"}, {"5", ""}});
  std::string name = "unchanged";
  EXPECT_EQ(rep.IsModDirPath(GetParam().path, name), GetParam().inside);
  EXPECT_EQ(name, GetParam().outName);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ModDirPath,
    testing::Values(PathCase{"ModsTree", "mods/alpha_3/res/x.lua", true, "alpha_3"},
                    PathCase{"DlcTree", "dlcs/extra_1/a", true, "_extra_1"},
                    PathCase{"StagingTree", "st/a_1/x", true, "?a_1"},
                    PathCase{"UserdataTree", "ud/u_0/", true, "!u_0"},
                    PathCase{"EmptyDirName", "mods//x", true, ""},
                    PathCase{"Elsewhere", "elsewhere/x", false, "unchanged"},
                    PathCase{"NoTreePrefix", "mods", false, "unchanged"},
                    PathCase{"Workshop", "W/123/res/a.txt", true, "*123_1"},
                    PathCase{"WorkshopDirWithoutSlashItself", "W/9", true, "*9_1"},
                    PathCase{"WorkshopDirWithoutSlashBelow", "W/9/a", true, "*9_1"},
                    // Mended: "W/9" was a prefix of "W/90", and "" a prefix of everything.
                    PathCase{"WorkshopDirWithoutSlashSibling", "W/90/a", false, "unchanged"},
                    PathCase{"EmptyWorkshopDirMatchesNothing", "anything/else", false, "unchanged"},
                    // Mended: a ".." component leaves the tree.
                    PathCase{"ParentOutOfMods", "mods/../../x", false, "unchanged"},
                    PathCase{"ParentInsideMod", "mods/a/../../etc/x", false, "unchanged"},
                    PathCase{"ParentOutOfWorkshop", "W/123/../../x", false, "unchanged"},
                    PathCase{"DotsInName", "mods/a..b/x", true, "a..b"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(ModDirPathChecks, TreeWithoutModDirectoryAsserts) {
  const ModRep rep("st/", "ud/");
  std::string name;
  ExpectAssert([&] { rep.IsModDirPath("mods/", name); }, "pos1 != std::string::npos", 172);
  ExpectAssert([&] { rep.IsModDirPath("mods/file.txt", name); }, "pos1 != std::string::npos", 172);
}

TEST(ModDirPathChecks, ModsTreeIsTriedFirst) {
  const ModRep rep("mods/st/", "ud/");
  std::string name;
  EXPECT_TRUE(rep.IsModDirPath("mods/st/a_1/x", name));
  EXPECT_EQ(name, "st");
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
  EXPECT_EQ(rep.GetWorkshopId("?x", 0), "");
  ExpectAssert([&] { rep.GetWorkshopId("", 1); }, "!name.empty()", 216);
}

TEST(ModSource, FromThePrefix) {
  const ModRep rep("st/", "ud/");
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
  Mods expected;
  for (const Mod& mod : rep.GetModList()) {
    if (mod.first[0] == '?') expected.push_back(mod);
  }
  EXPECT_EQ(AsSet(expected), (std::set<Mod>{{"?a", 0}, {"?a", 2}, {"?b", 1}}));
  EXPECT_EQ(rep.GetStagingMods(), expected);
}

// --- Construction ---

TEST(Construction, TreePathsMustEndInSlash) {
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
    ExpectAssert([&] { ModRep rep(c.staging, c.userdata); }, c.expression, c.line);
  }
}

TEST(Construction, NewRepositoryIsEmpty) {
  const ModRep rep("st/", "ud/");
  EXPECT_TRUE(rep.GetModVersions().empty());
  EXPECT_TRUE(rep.GetModsAndDlcs().empty());
  EXPECT_TRUE(rep.GetStagingMods().empty());
}

TEST(Prefixes, Strings) {
  EXPECT_EQ(g_modPrefix, "");
  EXPECT_EQ(g_dlcPrefix, "_");
  EXPECT_EQ(g_stagingPrefix, "?");
  EXPECT_EQ(g_workshopPrefix, "*");
  EXPECT_EQ(g_userdataPrefix, "!");
}

}  // namespace
