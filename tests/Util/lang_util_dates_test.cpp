/*
 * Checks how lang_util turns dates and times into calendar objects and localised text. The
 * expected texts mostly come from Boost.Locale itself, through BoostDate and LocalWallClock, so
 * the tests don't depend on the wording of one ICU release. The words Today and Yesterday are
 * fixed in English. Times are built with LocalTime, because the choice of word follows the C
 * runtime's local date.
 */
#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"
#include "tests/Util/lang_util_locales.h"
#include "tests/Util/lang_util_time_support.h"

#include <boost/locale/format.hpp>
#include <boost/locale/formatting.hpp>
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <sstream>
#include <typeinfo>

namespace {

using boost::gregorian::date;
namespace period = boost::locale::period;

TEST(LangUtilDatesTest, ToDateTimeSetsTheWholeDateAtOnce) {
  // From a 31st, setting year, month and day one by one would carry
  // 14 February into March.
  // 12:30 on a 31st in the calendar's own zone, which need not be the C
  // runtime's.
  boost::locale::date_time start{boost::locale::calendar(EnglishLocale())};
  // Months count from 0 in Boost.Locale, so this is 31 January 2020, 12:30. The day is the longest
  // a month can have, which makes any carry show up in the shorter months below.
  start = period::year(2020) + period::month(0) + period::day(31) + period::hour(12) + period::minute(30);
  // Every date starts from this same moment, so the result can't depend on the day the test runs
  // or on the date before it.
  const double base = start.time();
  const date dates[] = {date(2020, 2, 14), date(2020, 2, 29), date(2021, 2, 28), date(2020, 4, 30), date(1999, 12, 31)};
  for (const date& d : dates) {
    SCOPED_TRACE(testing::Message() << d.year() << "-" << d.month().as_number() << "-" << d.day());
    const boost::locale::date_time dt = lang_util::detail::ToDateTimeAt(d, EnglishLocale(), base);
    EXPECT_EQ(dt.get(period::year()), d.year());
    // The Gregorian month runs from 1 to 12 and the calendar's from 0 to 11: February is 2 in the
    // one and 1 in the other.
    EXPECT_EQ(dt.get(period::month()), d.month() - 1);
    EXPECT_EQ(dt.get(period::day()), d.day());
    EXPECT_EQ(dt.get(period::hour()), 12);
    EXPECT_EQ(dt.get(period::minute()), 30);
  }
  // No base is passed here, so the time of day isn't known and only month and day are checked.
  const boost::locale::date_time today = lang_util::ToDateTime(date(2020, 2, 14), EnglishLocale());
  EXPECT_EQ(today.get(period::month()), 1);
  EXPECT_EQ(today.get(period::day()), 14);
}

using StyleManipulator = std::ios_base& (*)(std::ios_base&);

// Boost.Locale's own text of 14 March 2020 in a date style.
std::string BoostDate(const std::locale& loc, StyleManipulator style) {
  std::ostringstream out;
  out.imbue(loc);
  out << boost::locale::as::date;
  // A null style must be skipped, since streaming it would call a null function pointer. The
  // stream then keeps the default style of as::date.
  if (style) out << style;
  out << boost::locale::date_time(static_cast<double>(LocalTime(2020, 3, 14, 18, 0)), boost::locale::calendar(loc));
  return out.str();
}

TEST(LangUtilDatesTest, FormatsDatesInTheChosenStyle) {
  namespace as = boost::locale::as;
  // Numbers 0 to 3 choose the four Boost.Locale styles. 7 and -1 name no style and must give the
  // default text rather than fail. 4 is checked apart, below the loop.
  const struct {
    int style;
    StyleManipulator manipulator;
  } styles[] = {{0, as::date_short}, {1, as::date_medium}, {2, as::date_long}, {3, as::date_full},
                {7, nullptr},        {-1, nullptr}};
  for (const std::locale* loc : {&EnglishLocale(), &GermanLocale()}) {
    std::set<std::string> texts;
    for (const auto& s : styles) {
      SCOPED_TRACE(s.style);
      const std::string text = lang_util::FormatDate(date(2020, 3, 14), s.style, *loc);
      EXPECT_EQ(text, BoostDate(*loc, s.manipulator));
      // The default text may equal one of the four, so 7 and -1 stay out of the set. A size of 4
      // then proves that no two styles gave the same text.
      if (s.style < 4) texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 4u) << "the four styles differ";
    EXPECT_EQ(lang_util::FormatDate(date(2020, 3, 14), 4, *loc), "2020-03-14");
  }
  // Style 4 reads the same in both locales above, yet it still needs a locale with Boost.Locale's
  // facets.
  EXPECT_THROW(lang_util::FormatDate(date(2020, 3, 14), 4, std::locale::classic()), std::bad_cast);
}

// The C runtime's wall clock at t, written by Boost.Locale as a UTC time: the
// text that goes with the runtime's local date of t.
std::string LocalWallClock(std::int64_t t, StyleManipulator display, const std::locale& loc) {
  const std::time_t time = t;
  std::tm local{};
  localtime_r(&time, &local);
  std::ostringstream out;
  out.imbue(loc);
  // timegm reads the local fields as if they were UTC, and as::gmt writes them back unshifted. In
  // a zone one hour behind UTC, t = 0 gives 23:00 on 31 December, timegm gives -3600, and the text
  // says 23:00.
  out << display << boost::locale::as::gmt << static_cast<std::int64_t>(timegm(&local));
  return out.str();
}

TEST(LangUtilDatesTest, SaysTodayOrYesterdayByTheLocalDate) {
  const std::locale& loc = EnglishLocale();
  // The calendar day decides, not the time elapsed: two minutes across midnight are Yesterday,
  // while almost 24 hours within one day are Today. A time later than now is still Today on the
  // same date, but Other on the next.
  enum Kind { Today, Yesterday, Other };
  const struct {
    const char* name;
    std::int64_t t, now;
    Kind kind;
  } cases[] = {
      {"23:59 the day before, now 00:01", LocalTime(2020, 3, 13, 23, 59), LocalTime(2020, 3, 14, 0, 1), Yesterday},
      {"across a leap month's end", LocalTime(2020, 2, 29, 23, 59), LocalTime(2020, 3, 1, 0, 1), Yesterday},
      {"across the change to summer time", LocalTime(2020, 3, 7, 23, 59), LocalTime(2020, 3, 8, 12, 0), Yesterday},
      {"13:13 the same day", LocalTime(2020, 3, 14, 13, 13), LocalTime(2020, 3, 14, 20, 0), Today},
      {"00:01, now 23:59", LocalTime(2020, 3, 14, 0, 1), LocalTime(2020, 3, 14, 23, 59), Today},
      {"later the same day", LocalTime(2020, 3, 14, 23, 59), LocalTime(2020, 3, 14, 0, 1), Today},
      {"two days back", LocalTime(2020, 3, 12, 23, 59), LocalTime(2020, 3, 14, 0, 1), Other},
      {"the next day", LocalTime(2020, 3, 15, 0, 1), LocalTime(2020, 3, 14, 23, 59), Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lang_util::FormatTime(c.t, loc), (boost::locale::format("{1,time}") % c.t).str(loc));
    // The words and the time written come from one zone, where the C runtime
    // and ICU tell different ones too.
    const std::string time = LocalWallClock(c.t, boost::locale::as::time, loc);
    // Other writes the date as well, since no word stands for the day.
    const std::string expected = c.kind == Today       ? "Today, " + time
                                 : c.kind == Yesterday ? "Yesterday, " + time
                                                       : LocalWallClock(c.t, boost::locale::as::datetime, loc);
    EXPECT_EQ(lang_util::FormatDateTime(c.t, c.now, loc), expected);
  }
  const std::int64_t far = std::int64_t{1} << 60;
  ExpectAssertionAt([&] { lang_util::FormatDateTime(far, 0, loc); }, "tm", 120);
  // Zero is an ordinary time here, not a missing one, and this call also shows that formatting
  // works after the failure above.
  EXPECT_EQ(lang_util::FormatDateTime(0, 0, loc), "Today, " + LocalWallClock(0, boost::locale::as::time, loc));
}

}  // namespace
