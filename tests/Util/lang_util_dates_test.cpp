#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"
#include "tests/Util/lang_util_locales.h"
#include "tests/Util/lang_util_time_support.h"

#include <boost/locale/format.hpp>
#include <boost/locale/formatting.hpp>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <typeinfo>

namespace {

using boost::gregorian::date;
namespace period = boost::locale::period;

TEST(LangUtilDatesTest, ToDateTimeSetsTheWholeDateAtOnce) {
  // From a 31st, setting year, month and day one by one would carry
  // 14 February into March.
  const double base = static_cast<double>(LocalTime(2020, 1, 31, 12, 30));
  const date dates[] = {date(2020, 2, 14), date(2020, 2, 29), date(2021, 2, 28), date(2020, 4, 30), date(1999, 12, 31)};
  for (const date& d : dates) {
    SCOPED_TRACE(testing::Message() << d.year() << "-" << d.month().as_number() << "-" << d.day());
    const boost::locale::date_time dt = lang_util::detail::ToDateTimeAt(d, EnglishLocale(), base);
    EXPECT_EQ(dt.get(period::year()), d.year());
    EXPECT_EQ(dt.get(period::month()), d.month() - 1);
    EXPECT_EQ(dt.get(period::day()), d.day());
    EXPECT_EQ(dt.get(period::hour()), 12);
    EXPECT_EQ(dt.get(period::minute()), 30);
  }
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
  if (style) out << style;
  out << boost::locale::date_time(static_cast<double>(LocalTime(2020, 3, 14, 18, 0)), boost::locale::calendar(loc));
  return out.str();
}

TEST(LangUtilDatesTest, FormatsDatesInTheChosenStyle) {
  namespace as = boost::locale::as;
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
      if (s.style < 4) texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 4u) << "the four styles differ";
    EXPECT_EQ(lang_util::FormatDate(date(2020, 3, 14), 4, *loc), "2020-03-14");
  }
  EXPECT_THROW(lang_util::FormatDate(date(2020, 3, 14), 4, std::locale::classic()), std::bad_cast);
}

TEST(LangUtilDatesTest, SaysTodayOrYesterdayByTheLocalDate) {
  const std::locale& loc = EnglishLocale();
  enum Kind { Today, Yesterday, Other };
  const struct {
    const char* name;
    std::int64_t t, now;
    Kind kind;
  } cases[] = {
      {"23:59 the day before, now 00:01", LocalTime(2020, 3, 13, 23, 59), LocalTime(2020, 3, 14, 0, 1), Yesterday},
      {"across a leap month's end", LocalTime(2020, 2, 29, 23, 59), LocalTime(2020, 3, 1, 0, 1), Yesterday},
      {"00:01, now 23:59", LocalTime(2020, 3, 14, 0, 1), LocalTime(2020, 3, 14, 23, 59), Today},
      {"later the same day", LocalTime(2020, 3, 14, 23, 59), LocalTime(2020, 3, 14, 0, 1), Today},
      {"two days back", LocalTime(2020, 3, 12, 23, 59), LocalTime(2020, 3, 14, 0, 1), Other},
      {"the next day", LocalTime(2020, 3, 15, 0, 1), LocalTime(2020, 3, 14, 23, 59), Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string time = (boost::locale::format("{1,time}") % c.t).str(loc);
    const std::string dateAndTime = (boost::locale::format("{1,datetime}") % c.t).str(loc);
    EXPECT_EQ(lang_util::FormatTime(c.t, loc), time);
    const std::string expected = c.kind == Today ? "Today, " + time : c.kind == Yesterday ? "Yesterday, " + time : dateAndTime;
    EXPECT_EQ(lang_util::FormatDateTime(c.t, c.now, loc), expected);
  }
  const std::int64_t far = std::int64_t{1} << 60;
  ExpectAssertionAt([&] { lang_util::FormatDateTime(far, 0, loc); }, "tm", 120);
  EXPECT_EQ(lang_util::FormatDateTime(0, 0, loc), "Today, " + lang_util::FormatTime(0, loc));
}

}  // namespace
