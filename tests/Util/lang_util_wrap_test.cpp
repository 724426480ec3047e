/*
 * Checks how Wrap breaks a text into lines for a width measured by a callback, and how many bytes
 * it reports as trimmed behind each line. A table pins exact results, a second test checks over
 * many texts and widths that lines and trimmed counts add up to the input, and the last tests
 * watch the callback and the errors.
 */
#include "Lib/Util/lang_util.h"

#include "tests/Util/lang_util_locales.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// One byte counts as one unit of width, so an ideograph of three UTF-8 bytes takes three: width 6
// holds two of them, or one followed by " ab".
int Bytes(const std::string& s) { return static_cast<int>(s.size()); }

struct WrapCase {
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> lines;
  // Bytes dropped after each line, the line break included: "ab  \n" gives the line "ab" and 3,
  // for two spaces and the newline.
  std::vector<int> trimmed;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class LangUtilWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(LangUtilWrapTest, BreaksIntoLinesThatFit) {
  const WrapCase& c = GetParam();
  // The old element must vanish: Wrap replaces the contents instead of appending.
  std::vector<int> trimmed{99};
  EXPECT_EQ(lang_util::Wrap(c.text, c.width, Bytes, trimmed, EnglishLocale()), c.lines);
  EXPECT_EQ(trimmed, c.trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LangUtilWrapTest,
    testing::Values(WrapCase{"Empty", "", 10, {""}, {0}},
                    WrapCase{"EndsInNewline", "ab\n", 10, {"ab", ""}, {1, 0}},
                    WrapCase{"TwoNewlines", "a\n\nb", 10, {"a", "", "b"}, {1, 1, 0}},
                    WrapCase{"TrailingSpacesCounted", "ab  \ncd ", 10, {"ab", "cd"}, {3, 1}},
                    WrapCase{"TwoWords", "aaa bbb", 4, {"aaa", "bbb"}, {1, 0}},
                    WrapCase{"SpacesBeyondTheWidth", "aaaa    bb", 4, {"aaaa", "bb"}, {4, 0}},
                    WrapCase{"SpacesOnly", "   ", 4, {""}, {3}},
                    WrapCase{"WideWordInTheMiddle", "aa bbbbbbbb cc", 4, {"aa", "bbbbbbbb", "cc"}, {1, 1, 0}},
                    WrapCase{"WideFirstWordStaysOnTheFirstLine", "bbbbbbbb cc\ndddddd", 4,
                             {"bbbbbbbb", "cc", "dddddd"}, {1, 1, 0}},
                    WrapCase{"IdeographsBreakBetweenEachOther", "不不不 ab", 6, {"不不", "不 ab"}, {0, 0}},
                    WrapCase{"CarriageReturnIsTrimmed", "ab\r\ncd", 10, {"ab", "cd"}, {2, 0}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(LangUtilWrapInvariantTest, LinesAndTrimmedBytesGiveTheTextBack) {
  const std::string texts[] = {
      "",
      "\n",
      "Lorem ipsum dolor sit amet,\tconsectetur\r\nadipiscing  elit.\n\n",
      "不不不不不不 不不。日本語のテキスト、 混在 mixed text",
      "tab\tseparated\tcolumns\t\t\n\r\n\r",
      "bad \x80\xff bytes \xc3 in\xe4\xb8 the \xed\xa0\x80 middle\xf0",
      "\x80\x80\x80 \xff\n\xfe",
  };
  for (const std::string& text : texts) {
    // Widths of -1 and 0 leave no room for a character, yet the text must still come back whole.
    for (int width : {-1, 0, 1, 3, 8, 40, 1000}) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(text) << " width " << width);
      std::vector<int> trimmed;
      const std::vector<std::string> lines = lang_util::Wrap(text, width, Bytes, trimmed, EnglishLocale());
      ASSERT_EQ(lines.size(), trimmed.size());
      ASSERT_FALSE(lines.empty());
      std::size_t pos = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // The comparison is by bytes, so malformed UTF-8 must pass through Wrap unchanged.
        ASSERT_EQ(text.compare(pos, lines[i].size(), lines[i]), 0) << "line " << i;
        pos += lines[i].size() + trimmed[i];
      }
      EXPECT_EQ(pos, text.size());
    }
  }
}

TEST(LangUtilWrapCallbackTest, MeasuresEachSegmentWithoutAndWithItsSpaces) {
  std::vector<std::string> calls;
  std::vector<int> trimmed;
  lang_util::Wrap(
      "aaa bbb", 4,
      [&](const std::string& s) {
        calls.push_back(s);
        return Bytes(s);
      },
      trimmed, EnglishLocale());
  // At width 4 "aaa" fits and "aaa " fills the line, so "bbb" goes to a new one. It has no spaces
  // behind it, so both its measurements are the same.
  EXPECT_EQ(calls, (std::vector<std::string>{"aaa", "aaa ", "bbb", "bbb"}));
}

TEST(LangUtilWrapCallbackTest, ReportsAMissingMeasureOrFacet) {
  std::vector<int> trimmed;
  EXPECT_THROW(lang_util::Wrap("a b", 4, {}, trimmed, EnglishLocale()), std::bad_function_call);
  // The measure is valid here; the classic locale lacks the facet that Wrap needs, which surfaces
  // as std::bad_cast.
  EXPECT_THROW(lang_util::Wrap("a b", 4, Bytes, trimmed, std::locale::classic()), std::bad_cast);
}

}  // namespace
