/*
 * Compares, searches and changes the case of text through the Boost.Locale facets of a given
 * locale. Searches work on primary sort keys: the sought text becomes a key, which is matched
 * against the key of the whole text or of its suffixes. Where the locale lacks a needed facet,
 * std::use_facet throws std::bad_cast.
 */
#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"

#include <boost/locale/conversion.hpp>

namespace lang_util {

namespace {
std::string Convert(const std::string& s, boost::locale::converter_base::conversion_type how, const std::locale& loc) {
  return std::use_facet<boost::locale::converter<char>>(loc).convert(how, s.data(), s.data() + s.size(), 0);
}
}  // namespace

int Collator::Compare(const std::string& a, const std::string& b) const {
  const int r = m_facet->compare(boost::locale::collator_base::primary, a, b);
  // Reduces the facet's result to -1, 0 or 1: r = -7 gives 0 - 1 = -1.
  return (r > 0) - (r < 0);
}

int Compare(const std::string& a, const std::string& b, const std::locale& loc) { return Collator(loc).Compare(a, b); }

bool Contains(const std::string& a, const std::string& b, const std::locale& loc) {
  const Collator collator(loc);
  const std::string keyB = collator.Transform(b);
  // The key is empty for an empty b, and also for text that weighs nothing at the primary
  // strength.
  if (keyB.empty()) return true;
  return detail::SuffixKeys(loc, a).Find(keyB, false);
}

bool StartsWith(const std::string& a, const std::string& b, const std::locale& loc) {
  const Collator collator(loc);
  const std::string keyB = collator.Transform(b);
  const std::string keyA = collator.Transform(a);
  // A keyA shorter than keyB compares unequal here, since compare takes only the bytes there are.
  return keyA.compare(0, keyB.size(), keyB) == 0;
}

bool EndsWith(const std::string& a, const std::string& b, const std::locale& loc) {
  const Collator collator(loc);
  const std::string keyB = collator.Transform(b);
  if (keyB.empty()) return true;
  return detail::SuffixKeys(loc, a).Find(keyB, true);
}

std::string ToLower(const std::string& s, const std::locale& loc) {
  return Convert(s, boost::locale::converter_base::lower_case, loc);
}
std::string ToTitle(const std::string& s, const std::locale& loc) {
  return Convert(s, boost::locale::converter_base::title_case, loc);
}
std::string ToUpper(const std::string& s, const std::locale& loc) {
  return Convert(s, boost::locale::converter_base::upper_case, loc);
}

}  // namespace lang_util
