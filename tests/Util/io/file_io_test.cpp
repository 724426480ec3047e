/*
 * Runs the io directory and file functions on small trees of real files and checks what they
 * return, throw and print. Paths into a tree are relative, so a test has its ScratchDir in place
 * before it writes the first file. Parameter tables drive the listing, size and error checks: a
 * row supplies the arguments, the tree or the call, and one shared body compares the result.
 * Several tests capture standard output because silence is part of the expected behaviour.
 */
#include "Lib/Util/io/FileIO.h"

#include "tests/Core/capture_cout.h"
#include "tests/Util/scratch_dir.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <typeinfo>

namespace {

namespace fs = boost::filesystem;
using Names = std::set<std::string>;

// res/a.lua, res/b.txt, res/sub/c.lua
class ResTree : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile("res/a.lua", "a");
    WriteFile("res/b.txt", "b");
    WriteFile("res/sub/c.lua", "c");
  }
  // A member is constructed before SetUp runs and destroyed after the test body, so the tree is
  // written and read while it exists.
  ScratchDir m_scratch;
};

struct ListCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  const char* dir;
  bool recursive;
  const char* ext;
  bool fullPath;
  Names expected;
};
// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// ListCase. A failing case then shows its name instead of raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Takes WithParamInterface rather than TestWithParam, because ResTree already derives from
// testing::Test and a second such base would be ambiguous.
class FileNames : public ResTree, public testing::WithParamInterface<ListCase> {};

// The walk order is the file system's, so listings compare as sets.
TEST_P(FileNames, ListsFilesNeverDirectories) {
  const ListCase& c = GetParam();
  CoutCapture capture;
  const std::vector<std::string> names = io::GetFileNamesFromDir(c.dir, c.recursive, c.ext, c.fullPath);
  EXPECT_EQ(Names(names.begin(), names.end()), c.expected);
  // The set above hides duplicates: a listing of a.lua twice would still equal {a.lua}, and only
  // the count of 2 against 1 gives it away.
  EXPECT_EQ(names.size(), c.expected.size());
  EXPECT_EQ(capture.Text(), "");
}

// The rows fix the matching rules. An extension includes its dot and is case-sensitive, so "lua"
// and ".LUA" match nothing, while "" matches both file types. Names without the full path are
// relative to the directory asked for, as in sub/c.lua, and "res/" yields res/a.lua without a
// doubled slash.
INSTANTIATE_TEST_SUITE_P(
    Tree, FileNames,
    testing::Values(ListCase{"Lua", "res", false, ".lua", false, {"a.lua"}},
                    ListCase{"LuaRecursive", "res", true, ".lua", false, {"a.lua", "sub/c.lua"}},
                    ListCase{"LuaRecursiveFullPath", "res", true, ".lua", true, {"res/a.lua", "res/sub/c.lua"}},
                    ListCase{"TrailingSlashFullPath", "res/", false, ".lua", true, {"res/a.lua"}},
                    ListCase{"AnyExtension", "res", false, "", false, {"a.lua", "b.txt"}},
                    ListCase{"AnyExtensionRecursive", "res", true, "", false, {"a.lua", "b.txt", "sub/c.lua"}},
                    ListCase{"ExtensionWithoutDot", "res", true, "lua", false, {}},
                    ListCase{"ExtensionOtherCase", "res", true, ".LUA", false, {}},
                    ListCase{"SubDirectoryHoldsNoFile", "res/sub/", false, ".txt", false, {}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(ResTree, FileListingKeepsIteratorPaths) {
  const std::vector<fs::path> files = io::GetFilesFromDir("res", true, ".lua");
  std::set<fs::path> listed(files.begin(), files.end());
  EXPECT_EQ(listed, (std::set<fs::path>{fs::path("res/a.lua"), fs::path("res/sub/c.lua")}));
}

TEST(FileNamesBackslash, BackslashIsANameCharacter) {
  ScratchDir scratch;
  WriteFile("dir\\/x.lua");
  WriteFile("dir\\/sub\\name.lua");
  // The argument ends in a backslash, not a slash, so a slash still has to be joined on: the
  // expected paths begin with dir\/.
  const std::vector<std::string> full = io::GetFileNamesFromDir("dir\\", false, ".lua", true);
  EXPECT_EQ(Names(full.begin(), full.end()), (Names{"dir\\/x.lua", "dir\\/sub\\name.lua"}));
  const std::vector<std::string> relative = io::GetFileNamesFromDir("dir\\", false, ".lua", false);
  EXPECT_EQ(Names(relative.begin(), relative.end()), (Names{"x.lua", "sub\\name.lua"}));
}

TEST(FileNamesEmptyDir, AssertsBeforeTouchingTheFileSystem) {
  CoutCapture capture;
  try {
    io::GetFileNamesFromDir("", true, "", false);
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // cannot swallow it.
    FAIL() << "no assertion";
  } catch (const AssertException&) {
    EXPECT_NE(capture.Text().find("Assertion `!dir.empty()' failed."), std::string::npos) << capture.Text();
  }
}

TEST_F(ResTree, SubDirsNamesOrPaths) {
  // One subdirectory exists, so comparing vectors does not depend on the walk order. The flag
  // picks bare names when true and paths starting with the given directory when false.
  EXPECT_EQ(io::GetSubDirs("res", true), std::vector<std::string>{"sub"});
  EXPECT_EQ(io::GetSubDirs("res", false), std::vector<std::string>{"res/sub"});
  EXPECT_EQ(io::GetSubDirs("res/sub", true), std::vector<std::string>{});
}

TEST_F(ResTree, SubDirsFollowLinks) {
  // A link's target is resolved from the directory that holds the link, so "sub" here means
  // res/sub. A link to a directory is listed like a directory, while file_link below leads to a
  // regular file and must be left out.
  fs::create_directory_symlink("sub", "res/link");
  WriteFile("res/sub/d");
  fs::create_symlink("sub/d", "res/file_link");
  std::vector<std::string> dirs = io::GetSubDirs("res", true);
  EXPECT_EQ(Names(dirs.begin(), dirs.end()), (Names{"sub", "link"}));
}

struct SizeCase {
  const char* name;
  // Run inside the test body, not when the table is built, because the fixture's scratch directory
  // does not exist until then. It returns void, which the ASSERT macros used in some builders
  // require.
  std::function<void()> build;
  std::int64_t expected;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DirectorySize : public testing::TestWithParam<SizeCase> {
 protected:
  ScratchDir m_scratch;
};

TEST_P(DirectorySize, AddsRegularFileBytes) {
  GetParam().build();
  CoutCapture capture;
  EXPECT_EQ(io::GetDirectorySizeRecursive("tree"), GetParam().expected);
  EXPECT_EQ(capture.Text(), "");
}

// 10 + 20 = 30 bytes over two depths; the empty directory must add nothing.
void BuildNested() {
  WriteFile("tree/ten", std::string(10, 'x'));
  WriteFile("tree/a/b/twenty", std::string(20, 'y'));
  MakeDir("tree/empty");
}

INSTANTIATE_TEST_SUITE_P(
    Trees, DirectorySize,
    testing::Values(SizeCase{"Empty", [] { MakeDir("tree"); }, 0},
                    SizeCase{"Nested", BuildNested, 30},
                    // A FIFO or socket used to fail the whole call: file_size refuses them.
                    SizeCase{"WithFifo",
                             [] {
                               BuildNested();
                               ASSERT_EQ(mkfifo("tree/a/fifo", 0600), 0);
                             },
                             30},
                    SizeCase{"WithSocket",
                             [] {
                               BuildNested();
                               const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                               ASSERT_GE(fd, 0);
                               sockaddr_un address{};
                               address.sun_family = AF_UNIX;
                               // Binding a Unix socket creates a file at this path. The short
                               // relative path fits the small fixed array that sun_path is.
                               std::snprintf(address.sun_path, sizeof address.sun_path, "tree/socket");
                               ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                               // Closing the descriptor does not remove the socket file, so it is
                               // still in the tree when the size is taken.
                               close(fd);
                             },
                             30},
                    SizeCase{"LinkToFileCountsTarget",
                             [] {
                               BuildNested();
                               // The link resolves to tree/ten, whose 10 bytes count a second
                               // time: 30 + 10 = 40.
                               fs::create_symlink("ten", "tree/link");
                             },
                             40}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(CreateParentDirectories, CreatesParentsOnly) {
  ScratchDir scratch;
  CoutCapture capture;
  io::CreateParentDirectories("a/b/c.txt");
  EXPECT_TRUE(fs::is_directory("a/b"));
  EXPECT_FALSE(fs::exists("a/b/c.txt"));
  // The second call finds a/b already there. It must neither throw nor create c.txt, hence the
  // check that a/b is still empty.
  io::CreateParentDirectories("a/b/c.txt");
  EXPECT_TRUE(fs::is_empty("a/b"));
  EXPECT_EQ(capture.Text(), "");
}

TEST(ReadToEnd, ReturnsTheBytes) {
  ScratchDir scratch;
  // The length is given because the literal contains a zero byte, at which a plain conversion
  // would stop after "x". The line ending and 0xff would show up a translation or a mistaken end
  // of file.
  const std::string bytes("x\0y\r\n\xff", 6);
  WriteFile("data", bytes);
  WriteFile("empty");
  EXPECT_EQ(io::ReadToEnd("data"), std::vector<char>(bytes.begin(), bytes.end()));
  EXPECT_EQ(io::ReadToEnd("empty"), std::vector<char>());
}

// Errors: the exception's type, the attached path and message, the report on
// standard output for library errors only, and the reader's line on standard error.
struct ErrorCase {
  const char* name;
  std::function<void()> call;
  // A reference, since type_info cannot be copied; the objects typeid refers to live until the
  // program ends.
  const std::type_info& type;
  const char* fileName;
  const char* message;  // nullptr: none attached
  bool report;
  const char* errorLine;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FileErrors : public ResTree, public testing::WithParamInterface<ErrorCase> {};

// The three named types also accept classes derived from them. Any other expected type ends at the
// last line, which wants exactly IOException, so a ReadException does not pass where the plain
// base is expected.
bool IsOfType(const io::IOException& e, const std::type_info& type) {
  if (type == typeid(io::FileNotFoundException)) return dynamic_cast<const io::FileNotFoundException*>(&e);
  if (type == typeid(io::OpenException)) return dynamic_cast<const io::OpenException*>(&e);
  if (type == typeid(io::ReadException)) return dynamic_cast<const io::ReadException*>(&e);
  return typeid(e) == typeid(io::IOException);
}

TEST_P(FileErrors, ThrowWithPathAndReportOnlyLibraryErrors) {
  const ErrorCase& c = GetParam();
  CoutCapture capture;
  testing::internal::CaptureStderr();
  try {
    c.call();
    // GoogleTest allows one capture of standard error at a time, so it has to be ended on this
    // path as well as in the handler.
    testing::internal::GetCapturedStderr();
    FAIL() << "no exception";
  } catch (const io::IOException& e) {
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsOfType(e, c.type)) << typeid(e).name();
    // get_error_info returns null when nothing of that kind was attached, so the pointer is
    // checked before it is read.
    const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(*fileName, c.fileName);
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
    if (c.message) {
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(*message, c.message);
    } else {
      EXPECT_EQ(message, nullptr);
    }
    // what() keeps the standard library's default text; the details travel as attached error info.
    EXPECT_STREQ(e.what(), std::exception().what());
    const char* const* file = boost::get_error_info<boost::throw_file>(e);
    ASSERT_NE(file, nullptr);
    // Searches inside the path, because the part in front of Lib depends on how the build names
    // its sources.
    EXPECT_NE(std::string(*file).find("Lib/Util/io/FileIO.cpp"), std::string::npos);

    const std::string out = capture.Text();
    if (c.report) {
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(out.rfind("Unhandled exception\n\nDetails:\n\n", 0), 0u) << out;
      EXPECT_EQ(out.back(), '\n');
    } else {
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(error, c.errorLine);
  }
}

// The attached path is normally the argument as passed, but GetFileNamesFromDir reports "missing/"
// with a slash added. The CreateParentDirectories rows fail for different reasons: c.txt has no
// parent part, and res/a.lua is a file where a directory is needed.
INSTANTIATE_TEST_SUITE_P(
    Calls, FileErrors,
    testing::Values(
        ErrorCase{"SubDirsMissing", [] { io::GetSubDirs("missing", true); }, typeid(io::FileNotFoundException),
                  "missing", nullptr, false, ""},
        ErrorCase{"FilesMissing", [] { io::GetFilesFromDir("missing", true, ""); }, typeid(io::FileNotFoundException),
                  "missing", nullptr, false, ""},
        ErrorCase{"FileNamesMissing", [] { io::GetFileNamesFromDir("missing", false, "", false); },
                  typeid(io::FileNotFoundException), "missing/", nullptr, false, ""},
        ErrorCase{"SubDirsOfAFile", [] { io::GetSubDirs("res/a.lua", true); }, typeid(io::ReadException),
                  "res/a.lua", "Filesystem error", true, ""},
        ErrorCase{"FilesOfAFile", [] { io::GetFilesFromDir("res/a.lua", false, ""); }, typeid(io::ReadException),
                  "res/a.lua", "Filesystem error", true, ""},
        ErrorCase{"SizeMissing", [] { io::GetDirectorySizeRecursive("missing"); }, typeid(io::ReadException),
                  "missing", "Filesystem error", true, ""},
        ErrorCase{"SizeBrokenLink",
                  [] {
                    // The target does not exist, so following the link for its size fails. The
                    // error names the directory that was asked for, not the link.
                    fs::create_symlink("nowhere", "res/broken");
                    io::GetDirectorySizeRecursive("res");
                  },
                  typeid(io::ReadException), "res", "Filesystem error", true, ""},
        ErrorCase{"ParentsOfBareName", [] { io::CreateParentDirectories("c.txt"); }, typeid(io::IOException), "c.txt",
                  "Filesystem write error", true, ""},
        ErrorCase{"ParentsThroughAFile", [] { io::CreateParentDirectories("res/a.lua/x/y.txt"); },
                  typeid(io::IOException), "res/a.lua/x/y.txt", "Filesystem write error", true, ""},
        ErrorCase{"ReadMissing", [] { io::ReadToEnd("res/none"); }, typeid(io::OpenException), "res/none", nullptr,
                  false, "File not found: \"res/none\"\n"},
        // A directory opens for reading and claims an end position of 2^63-1.
        ErrorCase{"ReadDirectory", [] { io::ReadToEnd("res/sub"); }, typeid(io::OpenException), "res/sub", nullptr,
                  false, "File not found: \"res/sub\"\n"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Files under /sys claim a size of a page and read a few bytes: a short read
// must fail, not come back padded with zeros.
TEST(ReadToEndShortRead, ThrowsReadException) {
  const std::string path = "/sys/devices/system/cpu/online";
  // The struct keyword is needed because stat is also the name of a function.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || info.st_size <= 64) GTEST_SKIP() << path << " does not over-state its size";
  CoutCapture capture;
  try {
    io::ReadToEnd(path);
    FAIL() << "no exception";
  } catch (const io::ReadException& e) {
    const std::string* fileName = boost::get_error_info<error_infos::io::FileName>(e);
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(*fileName, path);
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(*message, "Filesystem error");
  }
  // A short read raises the same type and message as the library errors in the table above, but
  // prints no report.
  EXPECT_EQ(capture.Text(), "");
}

}  // namespace
