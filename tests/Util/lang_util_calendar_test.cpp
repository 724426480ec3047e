/*
 * Compares lang_util's calendar functions with the C library's own answers. ExpectSameTm checks a
 * wrapper's struct field by field against localtime_r or gmtime_r, for the form that returns a
 * struct and the form that fills one. Inputs that must fail an assertion go through
 * ExpectAssertionAt, and an ordinary call follows to show that the functions still work
 * afterwards.
 */
#include "Lib/Util/lang_util.h"

#include "tests/Util/lang_util_time_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

void ExpectSameTm(const std::tm& actual, const std::tm& expected) {
  EXPECT_EQ(actual.tm_sec, expected.tm_sec);
  EXPECT_EQ(actual.tm_min, expected.tm_min);
  EXPECT_EQ(actual.tm_hour, expected.tm_hour);
  EXPECT_EQ(actual.tm_mday, expected.tm_mday);
  EXPECT_EQ(actual.tm_mon, expected.tm_mon);
  EXPECT_EQ(actual.tm_year, expected.tm_year);
  EXPECT_EQ(actual.tm_wday, expected.tm_wday);
  EXPECT_EQ(actual.tm_yday, expected.tm_yday);
  EXPECT_EQ(actual.tm_isdst, expected.tm_isdst);
  // glibc's own fields: os.date's "%Z" reads tm_zone.
  EXPECT_EQ(actual.tm_gmtoff, expected.tm_gmtoff);
  ASSERT_TRUE(actual.tm_zone);
  EXPECT_STREQ(actual.tm_zone, expected.tm_zone);
}

TEST(LangUtilCalendarTest, WrappersCopyTheWholeStruct) {
  // The epoch, a time in 2020, the start of 1920 and the last second of 9999, all in UTC, then a
  // July noon in local time, when a zone may keep summer time.
  const std::int64_t times[] = {0, 1584189296, -1577923200, 253402300799, LocalTime(2020, 7, 1, 12, 0)};
  for (const std::int64_t t : times) {
    SCOPED_TRACE(t);
    const std::time_t time = t;
    std::tm local{}, utc{};
    ASSERT_TRUE(localtime_r(&time, &local));
    ASSERT_TRUE(gmtime_r(&time, &utc));
    ExpectSameTm(lang_util::ThreadSafeLocalTime(&t), local);
    ExpectSameTm(lang_util::ThreadSafeGmtime(&t), utc);
    std::tm out{};
    EXPECT_EQ(lang_util::ThreadSafeLocalTime(&t, &out), &out);
    ExpectSameTm(out, local);
    std::tm outUtc{};
    EXPECT_EQ(lang_util::ThreadSafeGmtime(&t, &outUtc), &outUtc);
    ExpectSameTm(outUtc, utc);
  }
}

TEST(LangUtilCalendarTest, UnconvertibleTimeFailsTmAndReleasesTheLock) {
  // 2^60 seconds are over 36 billion years, more than the int in tm_year can hold, so the C
  // conversion returns null.
  const std::int64_t far = std::int64_t{1} << 60;
  std::tm out{};
  ExpectAssertionAt([&] { lang_util::ThreadSafeLocalTime(&far); }, "tm", 120);
  ExpectAssertionAt([&] { lang_util::ThreadSafeLocalTime(&far, &out); }, "tm", 120);
  ExpectAssertionAt([&] { lang_util::ThreadSafeGmtime(&far); }, "tm", 136);
  ExpectAssertionAt([&] { lang_util::ThreadSafeGmtime(&far, &out); }, "tm", 136);
  ExpectAssertionAt([&] { lang_util::DateFromTime(far); }, "tm", 120);
  // Only a lock that was really taken may be unlocked, hence ASSERT, which ends the test if
  // try_lock fails.
  ASSERT_TRUE(lang_util::g_timeMutex.try_lock());
  lang_util::g_timeMutex.unlock();
  const std::int64_t zero = 0;
  EXPECT_EQ(lang_util::ThreadSafeGmtime(&zero).tm_year, 70);
}

TEST(LangUtilCalendarTest, AsctimeGivesTheCText) {
  const std::int64_t t = 1584189296;  // 2020-03-14 12:34:56 UTC
  const std::tm utc = lang_util::ThreadSafeGmtime(&t);
  EXPECT_EQ(lang_util::ThreadSafeAsctime(&utc), "Sat Mar 14 12:34:56 2020\n");
  std::tm tooFar = utc;
  // The year is tm_year plus 1900, a sum that doesn't fit an int here, so the C library has no
  // text to give.
  tooFar.tm_year = INT_MAX;
  ExpectAssertionAt([&] { lang_util::ThreadSafeAsctime(&tooFar); }, "s", 152);
  EXPECT_EQ(lang_util::ThreadSafeAsctime(&utc), "Sat Mar 14 12:34:56 2020\n");
}

TEST(LangUtilCalendarTest, DateFromTimeTakesTheLocalDate) {
  using boost::gregorian::date;
  // One minute after midnight and one before the next: in a zone more than a minute from UTC, a
  // UTC conversion would put one of them on another day.
  EXPECT_EQ(lang_util::DateFromTime(LocalTime(2020, 3, 14, 0, 1)), date(2020, 3, 14));
  EXPECT_EQ(lang_util::DateFromTime(LocalTime(2020, 3, 14, 23, 59)), date(2020, 3, 14));
  // Boost's dates run from 1400 to 9999, so both end years pass and the days just outside them
  // throw.
  EXPECT_EQ(lang_util::DateFromTime(LocalTime(1400, 1, 1, 12, 0)), date(1400, 1, 1));
  EXPECT_EQ(lang_util::DateFromTime(LocalTime(9999, 12, 31, 12, 0)), date(9999, 12, 31));
  EXPECT_THROW(lang_util::DateFromTime(LocalTime(10000, 1, 1, 12, 0)), std::out_of_range);
  EXPECT_THROW(lang_util::DateFromTime(LocalTime(1399, 12, 31, 12, 0)), std::out_of_range);
  // Year 67136 would wrap to 1600 in the date's 16-bit year.
  EXPECT_THROW(lang_util::DateFromTime(LocalTime(67136, 6, 1, 12, 0)), std::out_of_range);
}

}  // namespace
