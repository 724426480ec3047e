/*
 * Turns spans of time into translated text: the age between two dates, and counts of seconds.
 * FormatAge picks a plural form and passes the translation through FormatCount, which checks its
 * directives before Boost.Format sees them. The seconds functions fill named fields instead, and
 * both go over to minutes above 150 seconds.
 */
#include "Lib/Util/lang_util.h"

#include "Lib/Core/Intl.h"
#include "Lib/Util/format.h"
#include "Lib/Util/lang_util_detail.h"

#include <boost/format.hpp>
#include <boost/throw_exception.hpp>

#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace lang_util {

namespace {
constexpr long kMaxFieldNumber = 1000;

// Throws boost::io::bad_format_string for a directive with a number above
// kMaxFieldNumber; leaves every other check to Boost.Format.
void CheckFieldNumbers(const std::string& text) {
  const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      // "%%" is a literal percent sign; its second half must not be taken for the start of a
      // directive.
      ++i;
      continue;
    }
    // A directive: "%|...|", or "%" up to its type letter or closing '%'.
    const bool piped = i + 1 < text.size() && text[i + 1] == '|';
    std::size_t j = piped ? i + 2 : i + 1;
    for (; j < text.size(); ++j) {
      const char c = text[j];
      // strchr also finds the closing NUL of its string, so a NUL in the text has to be ruled out
      // first.
      if (piped ? c == '|' : !(isDigit(c) || (c != '\0' && std::strchr("$-=_+ #0'.*", c)))) break;
      if (!isDigit(c)) continue;
      long number = 0;
      for (; j < text.size() && isDigit(text[j]); ++j) {
        number = number * 10 + (text[j] - '0');
        // Checked after each digit, so number stays small and cannot overflow: 400000000 is
        // refused at 4000.
        if (number > kMaxFieldNumber) boost::throw_exception(boost::io::bad_format_string(j, text.size()));
      }
      // Back to the last digit, as the outer loop's ++j steps on to the character after it.
      --j;
    }
    i = j;
  }
}

}  // namespace

namespace detail {
std::string FormatCount(const std::string& text, int count) {
  CheckFieldNumbers(text);
  return (boost::format(text) % count).str();
}
}  // namespace detail

std::string FormatAge(boost::gregorian::date from, boost::gregorian::date to) {
  try {
    const int fromYear = from.year(), fromMonth = from.month(), fromDay = from.day();
    const int toYear = to.year(), toMonth = to.month(), toDay = to.day();
    int months = (toYear - fromYear) * 12 + (toMonth - fromMonth);
    // A month counts only once its day is reached: 31 January to 28 February is 1 - 1 = 0 months.
    if (toDay < fromDay) --months;
    if (months >= 12) {
      // Rounds down, so 23 months are 1 year.
      const int years = months / 12;
      return detail::FormatCount(GetTextN("%1% year", "%1% years", years), years);
    }
    return detail::FormatCount(GetTextN("%1% month", "%1% months", months), months);
  } catch (const std::out_of_range&) {
    // A special date (not-a-date-time, an infinity) has no year.
    return GetText(">5000 years");
  }
}

std::string FormatSeconds(int seconds) {
  const int minutes = seconds / 60;
  const int rest = seconds - minutes * 60;
  // 150 gives "150 s", while 151 gives "2 min 31 s" in the untranslated text.
  if (seconds <= 150) return Format(GetText("{seconds} s"), fmt::arg("seconds", seconds));
  return Format(GetText("{minutes} min {seconds} s"), fmt::arg("minutes", minutes), fmt::arg("seconds", rest));
}

std::string FormatSecondsShort(int seconds) {
  if (seconds > 150) {
    // Rounds to the nearest minute, halves up: 209 s gives 3 min, 210 s gives 4.
    const int minutes = static_cast<int>(std::floor(static_cast<float>(seconds) / 60.0f + 0.5f));
    return Format(GetText("{minutes} min"), fmt::arg("minutes", minutes));
  }
  return Format(GetText("{seconds} s"), fmt::arg("seconds", seconds));
}

}  // namespace lang_util
