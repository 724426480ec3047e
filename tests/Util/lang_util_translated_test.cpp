/*
 * Compiles a small German catalog with msgfmt, loads it through GetTextInit and checks that the
 * lang_util texts come out of it. The same test then loads from a directory without catalogs and
 * expects the English text again.
 */
#include "Lib/Util/lang_util.h"

#include "Lib/Core/Intl.h"
#include "tests/Util/lang_util_locales.h"
#include "tests/Util/scratch_dir.h"

#include <boost/format/exceptions.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using boost::gregorian::date;

const char* const kCatalog = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "{seconds} s"
msgstr "{seconds} Sek."

msgid "{minutes} min {seconds} s"
msgstr "{minutes} Min. {seconds} Sek."

msgid "{minutes} min"
msgstr "{minutes} Min."

msgid "Today, {time}"
msgstr "Heute, {time}"

msgid "%1% year"
msgid_plural "%1% years"
msgstr[0] "%1% Jahr"
msgstr[1] "%1% Jahre"

msgid "%1% month"
msgid_plural "%1% months"
msgstr[0] "%1% Monat"
msgstr[1] "%1$400000000d Monate"

msgid ">5000 years"
msgstr "über 5000 Jahre"
)";

TEST(LangUtilTranslatedTest, TextsComeFromTheCatalog) {
  ScratchDir scratch;
  WriteFile("base/de_DE/LC_MESSAGES/main.po", kCatalog);
  // The tool's path is quoted for the shell, as it may hold spaces. The catalog must be compiled
  // before GetTextInit is asked to load it.
  const std::string command =
      std::string("'") + ENVCUBE_MSGFMT + "' -o base/de_DE/LC_MESSAGES/main.mo base/de_DE/LC_MESSAGES/main.po";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  GetTextInit("de_DE.UTF-8", "base", "main", "main");

  EXPECT_EQ(lang_util::FormatSeconds(5), "5 Sek.");
  EXPECT_EQ(lang_util::FormatSeconds(200), "3 Min. 20 Sek.");
  EXPECT_EQ(lang_util::FormatSecondsShort(200), "3 Min.");
  EXPECT_EQ(lang_util::FormatAge(date(2019, 1, 1), date(2020, 3, 1)), "1 Jahr");
  // The catalog's rule n != 1 gives index 0 for one year and index 1 for 20.
  EXPECT_EQ(lang_util::FormatAge(date(2000, 1, 1), date(2020, 3, 1)), "20 Jahre");
  EXPECT_EQ(lang_util::FormatAge(date(boost::gregorian::not_a_date_time), date(2020, 3, 1)), "über 5000 Jahre");
  EXPECT_EQ(lang_util::FormatAge(date(2020, 1, 1), date(2020, 2, 1)), "1 Monat");
  // The plural asks for a 400 MB width.
  EXPECT_THROW(lang_util::FormatAge(date(2020, 1, 1), date(2020, 4, 1)), boost::io::bad_format_string);
  // The same instant passed twice is today in every time zone.
  const std::int64_t t = 1584189296;
  EXPECT_EQ(lang_util::FormatDateTime(t, t, GermanLocale()), "Heute, " + lang_util::FormatTime(t, GermanLocale()));

  // With no translation found, the msgid itself is the text: "{seconds} s" becomes "5 s".
  GetTextInit("de_DE.UTF-8", "no catalogs", "main", "main");
  EXPECT_EQ(lang_util::FormatSeconds(5), "5 s");
}

}  // namespace
