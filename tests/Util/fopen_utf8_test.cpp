/*
 * Opens files by UTF-8 name with fopen_utf8 and freopen_utf8 inside a temporary directory that
 * belongs to the fixture. Well-formed names must reach the file that std::filesystem finds under
 * the same name. Malformed names or modes must throw before the file system is touched, which the
 * tests prove by listing the directory or by reading on from the old stream. A file that is merely
 * absent gives null and no exception.
 */
#include "Lib/Util/fopen_utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/test_platform.h"

namespace {

namespace fs = std::filesystem;

// Names are UTF-8 here; the checks reach the files through the platform's own
// names for them (UTF-16 on Windows), not through the function under test.
class FopenUtf8 : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return m_dir.file(name); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(m_dir.path())))
      names.push_back(entry.path().filename().u8string());
    return names;
  }
  // The stream closes on return, so the text is on file before a test opens it. A failed ASSERT
  // here leaves only this helper, not the calling test.
  void WriteFile(const std::string& name, const char* text) {
    std::ofstream out(fs::u8path(Path(name)), std::ios::binary);
    ASSERT_TRUE(out) << name;
    out << text;
  }
  test_platform::TempDir m_dir{"fopen_utf8_"};
};

TEST_F(FopenUtf8, ValidNamesCreateFileWithSameBytes) {
  const char* names[] = {
      "plain_ascii.hdr",
      "caf\xC3\xA9.hdr",           // U+00E9
      "\xE2\x82\xAC.hdr",          // U+20AC
      "\xF0\x9F\x98\x80.hdr",      // U+1F600, outside the BMP
      "\xF4\x8F\xBF\xBF.hdr",      // U+10FFFF, the largest code point
      "\xEF\xBB\xBF" "bom.hdr",    // a BOM is kept as a character
      "\xE5\xA4\xA9\xE7\xA9\xBA.hdr",  // U+5929 U+7A7A
  };
  for (const char* name : names) {
    FILE* f = fopen_utf8(Path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fclose(f);
    EXPECT_TRUE(fs::exists(fs::u8path(Path(name)))) << name;
  }
  // Two names folded into one file would pass the exists checks but make this count too small.
  EXPECT_EQ(Entries().size(), std::size(names));
}

TEST_F(FopenUtf8, ReadsExistingFile) {
  for (const char* name : {"sky.hdr", "ciel-\xC3\xA9.hdr", "\xE5\xA4\xA9\xE7\xA9\xBA.hdr"}) {
    WriteFile(name, "#?RADIANCE");
    FILE* f = fopen_utf8(Path(name).c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, 10, f), 10u) << name;
    EXPECT_STREQ(buffer, "#?RADIANCE") << name;
    std::fclose(f);
  }
}

TEST_F(FopenUtf8, LeadingBomIsPartOfTheName) {
  WriteFile("sky.hdr", "x");
  // Null shows that the mark was not stripped; without it the name would match the file just
  // written.
  EXPECT_EQ(fopen_utf8(Path("\xEF\xBB\xBFsky.hdr").c_str(), "rb"), nullptr);
}

TEST_F(FopenUtf8, MissingOrEmptyPathGivesNull) {
  // Cleared first, so that ENOENT below can only come from this call.
  errno = 0;
  EXPECT_EQ(fopen_utf8(Path("missing.hdr").c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(fopen_utf8("", "rb"), nullptr);
}

struct BadCase {
  const char* what;
  const char* bytes;
};
// The overlong forms all carry the value 0x2F, a slash: C0 AF gives (0 << 6) | 0x2F. F4 90 80 80
// gives 0x110000, one past the last code point.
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

// An exception of another type is not caught here and fails the test by escaping.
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
    // Mode "wb" would create a file, so an empty directory afterwards shows that conversion comes
    // before opening.
    ExpectBadConversion([&] { fopen_utf8(path.c_str(), "wb"); }, c.what);
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FopenUtf8, MalformedModeThrowsBeforeOpening) {
  const std::string path = Path("created.hdr");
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
    ExpectBadConversion([&] { freopen_utf8(path.c_str(), "wb", f); }, c.what);
  }
  char buffer[8] = {};
  // Reading from the first byte shows that the failed calls neither closed nor moved the stream.
  EXPECT_EQ(std::fread(buffer, 1, 5, f), 5u);
  EXPECT_STREQ(buffer, "first");

  WriteFile("\xF0\x9F\x98\x80second.hdr", "second");
  ASSERT_EQ(freopen_utf8(Path("\xF0\x9F\x98\x80second.hdr").c_str(), "rb", f), f);
  // Six characters replace "first" and the zero at index 6 still ends the string.
  EXPECT_EQ(std::fread(buffer, 1, 6, f), 6u);
  EXPECT_STREQ(buffer, "second");
  std::fclose(f);
}

}  // namespace
