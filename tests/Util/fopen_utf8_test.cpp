/*
 * Tests fopen_utf8 and freopen_utf8, which open files by UTF-8 names. Each test works in its own
 * temporary directory, and listing that directory shows whether a call created anything. Malformed
 * bytes in a path or mode must throw std::range_error before a file or stream is touched, while a
 * missing file is an ordinary null result.
 */
#include "Lib/Util/fopen_utf8.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class FopenUtf8 : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fopen_utf8_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // rmdir removes only empty directories, so the files have to go first.
    for (const std::string& name : Entries()) std::remove((m_dir + "/" + name).c_str());
    rmdir(m_dir.c_str());
  }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(m_dir.c_str())) {
      while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
      closedir(dir);
    }
    return names;
  }
  void WriteFile(const std::string& name, const char* text) {
    FILE* f = std::fopen(Path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  std::string m_dir;
};

TEST_F(FopenUtf8, ValidNamesCreateFileWithSameBytes) {
  // In the last name the literal is split because a hex escape would otherwise take the b of "bom"
  // as another digit.
  const char* names[] = {
      "plain_ascii.hdr",
      "caf\xC3\xA9.hdr",           // U+00E9
      "\xE2\x82\xAC.hdr",          // U+20AC
      "\xF0\x9F\x98\x80.hdr",      // U+1F600, outside the BMP
      "\xF4\x8F\xBF\xBF.hdr",      // U+10FFFF, the largest code point
      "\xEF\xBB\xBF" "bom.hdr",    // a BOM is kept as a character
  };
  for (const char* name : names) {
    FILE* f = fopen_utf8(Path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fclose(f);
    struct stat st;
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0) << name;
  }
  // One entry per name shows that no two names were folded into the same file.
  EXPECT_EQ(Entries().size(), std::size(names));
}

TEST_F(FopenUtf8, ReadsExistingFile) {
  WriteFile("sky.hdr", "#?RADIANCE");
  FILE* f = fopen_utf8(Path("sky.hdr").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[16] = {};
  // Ten bytes into a zeroed buffer of 16 leaves the terminator that the string comparison needs.
  EXPECT_EQ(std::fread(buffer, 1, 10, f), 10u);
  EXPECT_STREQ(buffer, "#?RADIANCE");
  std::fclose(f);
}

TEST_F(FopenUtf8, LeadingBomIsPartOfTheName) {
  WriteFile("sky.hdr", "x");
  // The file exists without the BOM, so stripping it from the path would wrongly open it.
  EXPECT_EQ(fopen_utf8(Path("\xEF\xBB\xBFsky.hdr").c_str(), "rb"), nullptr);
}

TEST_F(FopenUtf8, MissingOrEmptyPathGivesNull) {
  // Cleared so that ENOENT can only come from the call below.
  errno = 0;
  EXPECT_EQ(fopen_utf8(Path("missing.hdr").c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(fopen_utf8("", "rb"), nullptr);
}

struct BadCase {
  const char* what;
  const char* bytes;
};
// Overlong forms spell a character with too many bytes: C0 AF would decode to a slash. ED A0 80
// would be the surrogate U+D800, and F4 90 80 80 is U+110000, one past the limit.
const BadCase kBadNames[] = {
    {"cut-off 2-byte sequence", "name\xC3"},
    {"cut-off 4-byte sequence", "name\xF0\x9F\x98"},
    {"byte 0xFF", "na\xFFme"},
    {"stray continuation byte", "na\x80me"},
    {"overlong slash", "na\xC0\xAFme"},
    {"overlong 3-byte", "na\xE0\x80\xAFme"},
    {"overlong 4-byte", "na\xF0\x80\x80\xAFme"},
    {"high surrogate", "na\xED\xA0\x80me"},
    {"low surrogate", "na\xED\xBF\xBFme"},
    {"above U+10FFFF", "na\xF4\x90\x80\x80me"},
    {"lead byte 0xF5", "na\xF5\x80\x80\x80me"},
};

// An exception of another type is not caught here and fails the calling test.
void ExpectBadConversion(const std::function<void()>& call, const char* what) {
  try {
    call();
    ADD_FAILURE() << what << ": no exception";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "bad conversion") << what;
  }
}

TEST_F(FopenUtf8, MalformedPathThrowsAndCreatesNothing) {
  for (const BadCase& c : kBadNames) {
    const std::string path = Path(c.bytes);
    ExpectBadConversion([&] { fopen_utf8(path.c_str(), "wb"); }, c.what);
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FopenUtf8, MalformedModeThrowsBeforeOpening) {
  const std::string path = Path("created.hdr");
  // The path is valid, so an empty directory afterwards proves that the mode is checked before the
  // file is created.
  ExpectBadConversion([&] { fopen_utf8(path.c_str(), "wb\xFF"); }, "mode 0xFF");
  ExpectBadConversion([&] { fopen_utf8(path.c_str(), "w\xC3"); }, "cut-off mode");
  ExpectBadConversion([&] { fopen_utf8("bad\xFF", "w\xC3"); }, "both malformed");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FopenUtf8, FreopenLeavesStreamUntouchedOnBadName) {
  WriteFile("first.hdr", "first");
  FILE* f = std::fopen(Path("first.hdr").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  for (const BadCase& c : kBadNames) {
    const std::string path = Path(c.bytes);
    // Standard freopen closes the old stream even when opening fails, so the name has to be
    // converted before it is called.
    ExpectBadConversion([&] { freopen_utf8(path.c_str(), "wb", f); }, c.what);
  }
  char buffer[8] = {};
  // Reading from the first byte shows that f is still open on the old file at its old position.
  EXPECT_EQ(std::fread(buffer, 1, 5, f), 5u);
  EXPECT_STREQ(buffer, "first");

  WriteFile("\xF0\x9F\x98\x80second.hdr", "second");
  ASSERT_EQ(freopen_utf8(Path("\xF0\x9F\x98\x80second.hdr").c_str(), "rb", f), f);
  // The buffer still holds "first"; six new bytes cover it, and the zero after them still ends the
  // string.
  EXPECT_EQ(std::fread(buffer, 1, 6, f), 6u);
  EXPECT_STREQ(buffer, "second");
  std::fclose(f);
}

}  // namespace
