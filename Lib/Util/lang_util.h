// Locale-aware text services: collation and case, dates and durations,
// numbers, line wrapping.
//
// Every std::locale taken here must come from Boost.Locale's generator (ICU
// backend); any other locale makes the collation, case and calendar functions
// throw std::bad_cast. Text is UTF-8 from anywhere: malformed bytes never make
// a function read outside its string (GetNumber rejects them with
// std::out_of_range; collation skips them; Wrap keeps them in its lines).
#pragma once

#include "Lib/Core/exc_util.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/locale/collator.hpp>
#include <boost/locale/date_time.hpp>

#include <cstdint>
#include <ctime>
#include <functional>
#include <locale>
#include <mutex>
#include <string>
#include <vector>

namespace lang_util {

// Collation at the primary strength: only base letters count, so case and
// accents are ignored. Keep one Collator and its keys when comparing or
// searching many strings: the free functions below build one per call.
class Collator {
 public:
  // Throws std::bad_cast for a locale without Boost.Locale's collator.
  explicit Collator(const std::locale& loc);

  // -1, 0 or 1.
  int Compare(const std::string& a, const std::string& b) const;

  // The primary sort key without its closing NUL; keys compare as unsigned
  // byte strings in the order of their texts.
  std::string Transform(const std::string& s) const { return Transform(s.data(), s.data() + s.size()); }
  std::string Transform(const char* begin, const char* end) const;

 private:
  std::locale m_locale;  // keeps m_facet alive
  const boost::locale::collator<char>* m_facet;
};

inline Collator::Collator(const std::locale& loc)
    : m_locale(loc), m_facet(&std::use_facet<boost::locale::collator<char>>(m_locale)) {}

inline std::string Collator::Transform(const char* begin, const char* end) const {
  std::string result = m_facet->transform(boost::locale::collator_base::primary, begin, end);
  // Reported at this header's line 62, where logs of programs sharing the library expect it.
  if (!(!result.empty() && result.back() == '\0'))
    AssertFailed("!result.empty() && result.back() == '\\0'", __FILE__, 62, __PRETTY_FUNCTION__);
  result.pop_back();
  return result;
}

int Compare(const std::string& a, const std::string& b, const std::locale& loc);
// Contains: whether b's key begins the key of a suffix of a that starts at a
// code point; EndsWith: whether it equals one. So b matches whole letters of
// a, never part of one letter's weight. Both make b's key and, for each code
// point of a, the first bytes of its suffix's key (16, doubled while they
// match b's), which ICU makes from the letters they need: time linear in a
// times the bytes of b's key that match at a place, 0.2 s for 1 MB of words.
// A letter that weighs nothing (a combining mark, a control) starts no key of
// its own. What stays superlinear is ICU's: where the collator normalizes
// (Vietnamese, Greek, Hebrew, Hindi, Thai...) it reorders a long run of marks
// out of canonical order in quadratic time, for StartsWith's one key of a
// too. The first call in a locale lists its contractions, a few ms.
// StartsWith: whether a's key begins with b's, two keys.
bool Contains(const std::string& a, const std::string& b, const std::locale& loc);
bool StartsWith(const std::string& a, const std::string& b, const std::locale& loc);
bool EndsWith(const std::string& a, const std::string& b, const std::locale& loc);

// Unicode full case mappings with the locale's language rules: the result
// may be longer than s ("straße" upper-cases to "STRASSE").
std::string ToLower(const std::string& s, const std::locale& loc);
std::string ToTitle(const std::string& s, const std::locale& loc);
std::string ToUpper(const std::string& s, const std::locale& loc);

// Serialises every call into the C runtime's localtime, gmtime and asctime
// made here; lock it around other calls that share their storage.
extern std::mutex g_timeMutex;

// Calendar conversions of seconds since 1970 UTC, copying the runtime's
// whole struct tm (tm_gmtoff and tm_zone too). A time the runtime cannot
// convert fails the assertion "tm"; nothing ever returns null.
std::tm ThreadSafeLocalTime(const std::int64_t* t);
std::tm* ThreadSafeLocalTime(const std::int64_t* t, std::tm* out);
std::tm ThreadSafeGmtime(const std::int64_t* t);
std::tm* ThreadSafeGmtime(const std::int64_t* t, std::tm* out);
// The C standard's text, newline included.
std::string ThreadSafeAsctime(const std::tm* tm);

// The local calendar date of t; Boost.Date_Time's std::out_of_range outside
// the years 1400 to 9999.
boost::gregorian::date DateFromTime(std::int64_t t);
// d in loc's calendar, at the current time of day.
boost::locale::date_time ToDateTime(boost::gregorian::date d, const std::locale& loc);
// style: 0 short, 1 medium, 2 long, 3 full, 4 "%Y-%m-%d"; others the
// locale's default date style.
std::string FormatDate(boost::gregorian::date d, int style, const std::locale& loc);
// The time of day in Boost.Locale's global zone.
std::string FormatTime(std::int64_t t, const std::locale& loc);
// "Today, {time}" or "Yesterday, {time}" (translated) by the local dates of t
// and now, else the locale's date and time; the time and date written are
// those of the same C runtime zone as the local dates, at t's offset.
std::string FormatDateTime(std::int64_t t, std::int64_t now, const std::locale& loc);
// Whole calendar months from from to to, as years from 12 on (translated);
// a special date gives ">5000 years".
std::string FormatAge(boost::gregorian::date from, boost::gregorian::date to);
std::string FormatSeconds(int seconds);
std::string FormatSecondsShort(int seconds);

// The locale of FormatLargeNumber; at start-up the classic locale. Not
// locked: set it while no other thread formats with it.
extern std::locale g_utilLocale;
const std::locale& GetLocale();
void SetLocale(const std::locale& loc);

// The largest precision of ToNumberString and ToPercentString: the standard
// library writes the digits on the stack (10^7 of them overflow it) and ICU
// gives "0" from 32768 on.
constexpr int kMaxPrecision = 1000;

// precision digits after the locale's decimal separator, with its grouping.
// A precision above kMaxPrecision throws std::out_of_range, in every locale.
std::string ToNumberString(double value, int precision, const std::locale& loc);
std::string ToNumberString(std::int64_t value, const std::locale& loc);
// value is a fraction: 0.25 is 25 per cent. Precision as for ToNumberString.
std::string ToPercentString(double value, int precision, const std::locale& loc);
// Up to three significant decimals with " K", " M" or " B", in g_utilLocale.
std::string FormatLargeNumber(double value);
// The number that ends s (0 if none, at most 2147483647), and in
// lengthOfCharPart the byte offset where its digits begin. Reads back from
// the end only as far as that; a malformed UTF-8 sequence met on the way
// throws std::out_of_range.
int GetNumber(const std::string& s, int& lengthOfCharPart);
// Halves go up (-2.5 gives -2); NaN gives 0, values beyond int saturate.
int Round(float x);

// Breaks text into lines no wider than width where UAX #14 allows and at
// every '\n'; a segment wider than width gets a line of its own. measure
// gives a piece's width in the units of width. trimmed gets, per line, the
// bytes the line leaves out at its end (trailing white space, the '\n'), so
// the lines and their trimmed bytes add up to text, invalid bytes included.
// Linear in the size of text, for any number of paragraphs; measure is
// called twice per segment.
std::vector<std::string> Wrap(const std::string& text, int width, const std::function<int(const std::string&)>& measure,
                              std::vector<int>& trimmed, const std::locale& loc);

}  // namespace lang_util
