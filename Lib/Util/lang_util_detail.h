// What the lang_util sources share with each other and with their tests.
#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/locale/date_time.hpp>

#include <cstddef>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace lang_util::detail {

// Fails an assertion as if at line of lang_util.cpp: logs of programs that
// share the library expect these checks there.
[[noreturn]] void AssertFailedAt(const char* expression, int line, const char* function);

// ToDateTime on the day of baseTime (seconds since 1970 UTC) instead of today.
boost::locale::date_time ToDateTimeAt(boost::gregorian::date d, const std::locale& loc, double baseTime);

// Boost.Format of text with count for its "%1%". Refuses, as
// boost::io::bad_format_string, a directive with a width, precision or tab
// column above 1000: the text is a translation, and "%1$400000000d" would
// build a 400 MB string.
std::string FormatCount(const std::string& text, int count);

// The line-break segments of one text after another, as Boost.Locale's line
// segment_index (ICU backend) finds them, but with one ICU break iterator and
// converter for all: Boost.Locale makes new ones for every text it analyses,
// some microseconds each.
class LineBreaks {
 public:
  // std::bad_cast for a locale without Boost.Locale's boundary analysis.
  explicit LineBreaks(const std::locale& loc);
  ~LineBreaks();

  // ends gets the byte offsets from begin at which the segments of
  // [begin, end) end, in order. Invalid bytes at the end of the text may be
  // left out of the last segment, as Boost.Locale leaves them.
  void Find(const char* begin, const char* end, std::vector<std::size_t>& ends);

 private:
  struct Icu;
  std::unique_ptr<Icu> m_icu;
};

// The primary keys of the suffixes of a text that start at a code point, as
// Collator::Transform makes them, each made only as far as a search needs.
class SuffixKeys {
 public:
  // std::bad_cast for a locale without Boost.Locale's collator.
  SuffixKeys(const std::locale& loc, const std::string& text);
  ~SuffixKeys();

  // Whether the key of some suffix, the empty one included, begins with key
  // (equals it, when whole). A suffix whose key is known to equal that of the
  // suffix after it is not looked at.
  bool Find(const std::string& key, bool whole);

  // The keys and key parts made so far.
  std::size_t KeysMade() const;

 private:
  struct Icu;
  std::unique_ptr<Icu> m_icu;
};

}  // namespace lang_util::detail
