/*
 * Holds LineBreaks to the segment ends that Boost.Locale's line boundary index reports for the
 * same text and locale. MixedTexts supplies a few fixed texts and 600 random ones, many of them
 * malformed UTF-8. Both sides give byte offsets from the start of the text, so the vectors compare
 * directly.
 */
#include "Lib/Util/lang_util_detail.h"

#include "tests/Util/lang_util_locales.h"

#include <boost/locale/boundary.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/info.hpp>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::vector<std::size_t> BoostLocaleEnds(const std::string& text, const std::locale& loc) {
  namespace boundary = boost::locale::boundary;
  // The index works on iterators into text, so text must outlive it; the results are plain offsets
  // and may be kept.
  const boundary::segment_index<std::string::const_iterator> index(boundary::line, text.begin(), text.end(), loc);
  std::vector<std::size_t> ends;
  for (const auto& segment : index) ends.push_back(static_cast<std::size_t>(segment.end() - text.begin()));
  return ends;
}

// Words, spaces, scripts that break by dictionary or between letters, marks,
// mandatory breaks and bytes that are not UTF-8, in any order.
std::vector<std::string> MixedTexts() {
  // Cut sequences can be completed by the piece that follows: \xc3 and then \x80 make a valid
  // letter, while \xc3 before a space stays malformed.
  const std::vector<std::string> pieces = {
      "word",   " ",         "  ",    "\t",     "\r",         "\r\n",     "\xe2\x80\xa8", "(",      ")",   "\"",
      "-",      "1,5",       "%",     "不",     "日本語",     "。",       "ภาษาไทย",      "\xcc\x81", "Äpfel", "\xf0\x9f\x98\x80",
      "\x80",   "\xff",      "\xc3",  "\xe4\xb8", "\xed\xa0\x80", "\xf0\x9f", "\xe2\x80\x8b", "a-b",    "?!",  "\xc2\xa0"};
  std::vector<std::string> texts = {"", "aaa bbb", "bad \x80\xff bytes \xc3 in\xe4\xb8 the middle\xf0", "ab \xff", "\xff"};
  // The fixed seed repeats the same texts on each run with one standard library, so a failure can
  // be reproduced.
  std::mt19937 random(24);
  for (int i = 0; i < 600; ++i) {
    std::string text;
    for (int n = std::uniform_int_distribution<int>(1, 12)(random); n > 0; --n)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    texts.push_back(text);
  }
  return texts;
}

// One object for all texts, as Wrap uses it for all paragraphs.
TEST(LangUtilLineBreaksTest, FindsTheSegmentsBoostLocaleFinds) {
  const std::vector<std::string> texts = MixedTexts();
  // In this encoding each byte is a character of its own, so the same UTF-8 texts are read quite
  // differently.
  const std::locale latin1 = boost::locale::generator()("en_US.ISO-8859-1");
  for (const std::locale* loc : {&EnglishLocale(), &GermanLocale(), &latin1}) {
    lang_util::detail::LineBreaks breaks(*loc);
    // The first text is empty, so this stale 99 would survive and fail the comparison if Find
    // didn't clear its output. Later texts check the same with the previous text's ends.
    std::vector<std::size_t> ends{99};
    for (const std::string& text : texts) {
      SCOPED_TRACE(testing::Message() << std::use_facet<boost::locale::info>(*loc).name() << " "
                                      << testing::PrintToString(text));
      breaks.Find(text.data(), text.data() + text.size(), ends);
      ASSERT_EQ(ends, BoostLocaleEnds(text, *loc));
    }
  }
}

TEST(LangUtilLineBreaksTest, RefusesALocaleWithoutBoostLocaleFacets) {
  // The constructor itself throws, before there is any text to search.
  EXPECT_THROW(lang_util::detail::LineBreaks{std::locale::classic()}, std::bad_cast);
}

}  // namespace
