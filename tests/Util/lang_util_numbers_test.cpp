/*
 * Covers number formatting, parsing the number at the end of a text, and rounding. Formatting is
 * checked in the start-up locale, in one set for the process, and in locales passed in. The
 * parsing tests hand GetNumber heap strings from OnTheHeap, since it walks backwards and could
 * step before the first byte. Limits get the most cases: precision bounds, int saturation and
 * malformed UTF-8.
 */
#include "Lib/Util/lang_util.h"

#include "tests/Util/lang_util_locales.h"

#include <boost/locale/format.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

TEST(LangUtilNumbersTest, FormatsLargeNumbersInTheStartUpLocale) {
  struct Case {
    double value;
    const char* expected;
  };
  // Decimals depend on the scaled value before rounding: two below 10, one below 100, none above.
  // So 99.99 becomes 100.0, and 999999 becomes 999.999 K and then 1000 K, without moving on to M.
  // B is the largest unit, so 1e15 keeps all its digits.
  const Case cases[] = {
      {999, "999"},         {1000, "1.00 K"},     {12345, "12.3 K"},     {2500000, "2.50 M"},
      {999999, "1000 K"},   {1e12, "1000 B"},     {1e15, "1000000 B"},   {-1500, "-1.50 K"},
      {0.5, "0.50"},        {-0.004, "-0.00"},    {std::nan(""), "nan"}, {99.99, "100.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(lang_util::FormatLargeNumber(c.value), c.expected);
  }
}

TEST(LangUtilNumbersTest, FormatsLargeNumbersInTheLocaleThatWasSet) {
  // The locale is shared by the whole process and must be put back for later tests. The checks in
  // between are EXPECT, which carry on after a failure and so still reach the restoring call.
  const std::locale before = lang_util::GetLocale();
  lang_util::SetLocale(GermanLocale());
  EXPECT_TRUE(std::has_facet<boost::locale::collator<char>>(lang_util::GetLocale()));
  EXPECT_EQ(lang_util::FormatLargeNumber(1500), lang_util::ToNumberString(1.5, 2, GermanLocale()) + " K");
  EXPECT_EQ(lang_util::FormatLargeNumber(0.5), "0,50");
  lang_util::SetLocale(before);
}

TEST(LangUtilNumbersTest, WritesNumbersWithTheLocalesSeparators) {
  EXPECT_EQ(lang_util::ToNumberString(0.5, 3, GermanLocale()), "0,500");
  EXPECT_EQ(lang_util::ToNumberString(2.0, 0, EnglishLocale()), "2");
  EXPECT_EQ(lang_util::ToNumberString(std::int64_t{-42}, GermanLocale()), "-42");
  // Close to the largest 64-bit value, about 9.22e18. Boost's own format supplies the expected
  // grouping.
  const std::int64_t big = 9'000'000'000'000'000'000;
  EXPECT_EQ(lang_util::ToNumberString(big, EnglishLocale()),
            (boost::locale::format("{1,number}") % big).str(EnglishLocale()));
  EXPECT_EQ(lang_util::ToNumberString(1234.5, 2, std::locale::classic()), "1234.50");
}

TEST(LangUtilNumbersTest, WritesPercentsWithExactlyThePrecision) {
  const std::locale& loc = EnglishLocale();
  const std::string percent = lang_util::ToPercentString(0.256, 1, loc);
  EXPECT_EQ(percent, (boost::locale::format("{1,percent,precision=1}") % 0.256).str(loc));
  // Searching for the digits leaves the form and place of the percent sign to the locale.
  EXPECT_NE(percent.find("25.6"), std::string::npos);
  EXPECT_NE(lang_util::ToPercentString(0.25, 2, loc).find("25.00"), std::string::npos);
}

TEST(LangUtilNumbersTest, RefusesAPrecisionAboveTheBoundInEveryLocale) {
  for (const std::locale* loc : {&std::locale::classic(), &EnglishLocale(), &GermanLocale()}) {
    SCOPED_TRACE(loc->name());
    const std::string third = lang_util::ToNumberString(1.0 / 3, lang_util::kMaxPrecision, *loc);
    // A zero, a separator and then one digit per place of precision, hence the 2. A double holds
    // one third correctly to 16 decimals, so only those are compared below.
    EXPECT_EQ(third.size(), 2u + lang_util::kMaxPrecision);
    EXPECT_EQ(third.substr(2, 16), "3333333333333333");
    const std::string percent = lang_util::ToPercentString(1.0 / 3, lang_util::kMaxPrecision, *loc);
    // The start-up locale has no percent display and writes the fraction.
    EXPECT_GE(percent.size(), 2u + lang_util::kMaxPrecision);
    // The text may begin with 33.33 or 0.33, and ten threes in a row fit within the first 16
    // characters of both.
    EXPECT_NE(percent.substr(0, 16).find("3333333333"), std::string::npos) << percent.substr(0, 16);
    // The first value past the bound, then ever larger ones, which must be refused and not cut
    // down to the bound.
    for (int precision : {lang_util::kMaxPrecision + 1, 32768, 10'000'000, INT_MAX}) {
      SCOPED_TRACE(precision);
      EXPECT_THROW(lang_util::ToNumberString(1.0 / 3, precision, *loc), std::out_of_range);
      EXPECT_THROW(lang_util::ToPercentString(1.0 / 3, precision, *loc), std::out_of_range);
    }
  }
}

// A string of its own on the heap, so that ASan sees a read before its start.
std::string OnTheHeap(const std::string& s) {
  std::string result;
  // Reserving more than the string object holds inside itself forces a heap buffer, and the
  // assignment then copies into that buffer.
  result.reserve(64);
  result = s;
  return result;
}

TEST(LangUtilNumbersTest, ReadsTheNumberThatEndsAText) {
  struct Case {
    const char* text;
    int expected, lengthOfCharPart;
  };
  // The length counts bytes, so the two-byte letter before 12 gives 2. A minus sign belongs to the
  // text part: -5 reads as 5 with length 1. Numbers too large for an int stop at INT_MAX.
  const Case cases[] = {
      {"", 0, 0},
      {"abcde12", 12, 5},
      {"123", 123, 0},
      {"abc", 0, 3},
      {"a12b", 0, 4},
      {"\xc3\xa9" "12", 12, 2},
      {"\xe4\xb8\x8d" "7", 7, 3},
      {"007", 7, 0},
      {"x99999999999999999999", INT_MAX, 1},
      {"x2147483647", INT_MAX, 1},
      {"-5", 5, 1},
      // Bytes before the walk's last code point are never examined.
      {"\x80\xff" "a1", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -7, so a length that was never written is noticed.
    int length = -7;
    EXPECT_EQ(lang_util::GetNumber(OnTheHeap(c.text), length), c.expected);
    EXPECT_EQ(length, c.lengthOfCharPart);
  }
}

TEST(LangUtilNumbersTest, RejectsMalformedUtf8OnItsWalk) {
  // Each malformed part stands directly before the digits, where the walk from the end has to
  // decode it to learn that the number has ended.
  const char* const texts[] = {
      "\x80" "12",              // continuation bytes reach the start
      "\x80\x80\x80\x80" "12",
      "a\xc3" "12",             // a lead byte without its continuation
      "a\xa9" "12",             // a continuation byte without its lead
      "a\xc0\x80" "1",          // overlong
      "a\xed\xa0\x80" "1",      // a surrogate
  };
  for (const char* text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    int length = 0;
    try {
      lang_util::GetNumber(OnTheHeap(text), length);
      // Reached only if GetNumber returned. The try block is used in place of EXPECT_THROW so that
      // the message can be checked as well.
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
  }
}

TEST(LangUtilNumbersTest, RoundsHalvesUpAndSaturates) {
  struct Case {
    float x;
    int expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Halves go towards positive infinity, as in floor(x + 0.5): 2.5 gives 3, -2.5 gives -2, and
  // -2.51 gives -3. 2147483520 is the largest float below 2^31 and must come through unchanged,
  // while larger values saturate and NaN gives 0.
  const Case cases[] = {
      {2.5f, 3},  {2.49f, 2},  {-2.5f, -2},   {-2.51f, -3},        {0.0f, 0},
      {1e10f, INT_MAX},        {inf, INT_MAX}, {-1e10f, INT_MIN},  {-inf, INT_MIN},
      {std::nanf(""), 0},      {2147483520.0f, 2147483520},        {-2147483648.0f, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(lang_util::Round(c.x), c.expected);
  }
}

}  // namespace
