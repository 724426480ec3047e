/*
 * Pins the texts for durations, ages and counts at the values where their form changes. Each table
 * pairs an input with its exact text, so a moved threshold or another rounding shows as a changed
 * string. The last test covers the format strings themselves, which translations may supply.
 */
#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/format/exceptions.hpp>
#include <gtest/gtest.h>

namespace {

using boost::gregorian::date;

// With no catalogs loaded, the texts are the message ids filled in.
TEST(LangUtilDurationsTest, FormatsSecondsWithMinutesAbove150) {
  // Minutes start above 150 s: 151 is 2 * 60 + 31. The short form rounds to the nearest minute,
  // halves up, so 209 s give 3 min and 210 s give 4. Negative values stay in seconds whatever
  // their size.
  const struct {
    int seconds;
    const char *full, *rounded;
  } cases[] = {
      {0, "0 s", "0 s"},
      {150, "150 s", "150 s"},
      {151, "2 min 31 s", "3 min"},
      {209, "3 min 29 s", "3 min"},
      {210, "3 min 30 s", "4 min"},
      {3600, "60 min 0 s", "60 min"},
      {-5, "-5 s", "-5 s"},
      {-200, "-200 s", "-200 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(lang_util::FormatSeconds(c.seconds), c.full);
    EXPECT_EQ(lang_util::FormatSecondsShort(c.seconds), c.rounded);
  }
}

TEST(LangUtilDurationsTest, CountsWholeCalendarMonths) {
  // A month counts once its day is reached: 31 January to 29 February gives 0, and 16 March to 15
  // March gives 11. From 12 months on, whole years are written and the rest is dropped. Special
  // dates such as infinities can't be subtracted and get a fixed text.
  const struct {
    date from, to;
    const char* expected;
  } cases[] = {
      {date(2020, 1, 31), date(2020, 2, 29), "0 months"},
      {date(2020, 1, 15), date(2020, 2, 15), "1 month"},
      {date(2019, 3, 15), date(2020, 3, 15), "1 year"},
      {date(2019, 3, 16), date(2020, 3, 15), "11 months"},
      {date(2000, 1, 1), date(2020, 6, 1), "20 years"},
      {date(2020, 5, 1), date(2020, 3, 1), "-2 months"},
      {date(boost::gregorian::not_a_date_time), date(2020, 3, 1), ">5000 years"},
      {date(2020, 3, 1), date(boost::gregorian::pos_infin), ">5000 years"},
      {date(boost::gregorian::neg_infin), date(2020, 3, 1), ">5000 years"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(lang_util::FormatAge(c.from, c.to), c.expected);
  }
}

TEST(LangUtilDurationsTest, RefusesTranslatedWidthsAbove1000) {
  using lang_util::detail::FormatCount;
  EXPECT_EQ(FormatCount("%1% years", 3), "3 years");
  EXPECT_EQ(FormatCount("%1$5d years", 3), "    3 years");
  EXPECT_EQ(FormatCount("%|1$1000|", 3).size(), 1000u);
  EXPECT_EQ(FormatCount("100%% in %1% months", 3), "100% in 3 months");
  EXPECT_EQ(FormatCount("%1% of 400000000", 3), "3 of 400000000");
  // A width is refused with or without an argument number, when negative, and when its digits
  // overflow an integer. Tab stops and precisions count too, as they can also make the output
  // grow.
  for (const char* text : {"%1$400000000d years", "%1$-1001d", "%1001d", "%|1$99999999999999999999|", "%|2000t|%1%",
                           "%1$.5000f"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(FormatCount(text, 3), boost::io::bad_format_string);
  }
}

}  // namespace
