/*
 * Writes numbers as localized text, takes a number off the end of a string, and rounds floats to
 * int. The writing functions imbue a fresh stream with the locale and leave digits and separators
 * to Boost.Locale. FormatLargeNumber scales its value first, then goes through ToNumberString with
 * g_utilLocale.
 */
#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"

#include <boost/locale/formatting.hpp>
#include <boost/regex/pending/unicode_iterator.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace lang_util {

namespace {
void CheckPrecision(int precision) {
  if (precision > kMaxPrecision)
    throw std::out_of_range("precision " + std::to_string(precision) + " is above " + std::to_string(kMaxPrecision));
}
}  // namespace

std::string ToNumberString(double value, int precision, const std::locale& loc) {
  CheckPrecision(precision);
  std::ostringstream out;
  out.imbue(loc);
  out.precision(precision);
  // std::fixed makes the precision count the digits after the decimal point.
  out << std::fixed << boost::locale::as::number << value;
  return out.str();
}

std::string ToNumberString(std::int64_t value, const std::locale& loc) {
  std::ostringstream out;
  out.imbue(loc);
  out << boost::locale::as::number << value;
  return out.str();
}

std::string ToPercentString(double value, int precision, const std::locale& loc) {
  CheckPrecision(precision);
  std::ostringstream out;
  out.imbue(loc);
  out.precision(precision);
  // The percent format multiplies by 100, so value is a fraction: 0.25 is written as 25 percent.
  out << std::fixed << boost::locale::as::percent << value;
  return out.str();
}

std::string FormatLargeNumber(double value) {
  int k = 0;
  // 1500000 takes two steps to 1.5 and gets " M". The bound on k keeps larger values in " B" and
  // ends the loop for an infinity.
  while (std::fabs(value) >= 1000.0 && k < 3) {
    value *= 0.001;
    ++k;
  }
  const double magnitude = std::fabs(value);
  const int decimals = magnitude < 10.0 ? 2 : magnitude < 100.0 ? 1 : 0;
  static const char* const suffixes[] = {"", " K", " M", " B"};
  return ToNumberString(value, decimals, g_utilLocale) + suffixes[k];
}

int GetNumber(const std::string& s, int& lengthOfCharPart) {
  if (s.empty()) {
    lengthOfCharPart = 0;
    return 0;
  }
  using Iterator = std::string::const_iterator;
  const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; };
  Iterator digitsBegin = s.end();
  boost::u8_to_u32_iterator<Iterator> it(digitsBegin);
  while (digitsBegin != s.begin()) {
    // Boost's decrement walks back over continuation bytes without a bound:
    // make sure a lead byte comes before the start.
    Iterator lead = digitsBegin;
    do {
      if (lead == s.begin())
        throw std::out_of_range("Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
      --lead;
    } while (isContinuation(*lead));
    --it;
    if (*it < '0' || *it > '9') break;
    // Moved only once the code point is known to be an ASCII digit, so it ends on the first of the
    // trailing digits.
    digitsBegin = lead;
  }
  // Counts bytes, not characters: "é7" in UTF-8 gives 2 and the number 7. Without trailing digits
  // it is the whole size, and strtol reads 0 from the empty rest.
  const std::ptrdiff_t offset = digitsBegin - s.begin();
  lengthOfCharPart = offset <= INT_MAX ? static_cast<int>(offset) : -1;
  if (!(lengthOfCharPart >= 0)) detail::AssertFailedAt("lengthOfCharPart >= 0", 173, __PRETTY_FUNCTION__);
  // long is 64 bits here: clamp to the 32-bit range callers expect.
  return static_cast<int>(std::min(std::strtol(s.c_str() + offset, nullptr, 10), long{INT_MAX}));
}

int Round(float x) {
  // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
  const float r = std::floor(x + 0.5f);
  // NaN would fail both range checks below and reach the cast, which is undefined for it.
  if (std::isnan(r)) return 0;
  // INT_MAX has no exact float, so the bound is 2^31, the first value that does not fit.
  if (r >= 2147483648.0f) return INT_MAX;
  if (r < -2147483648.0f) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace lang_util
