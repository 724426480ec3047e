#include "Lib/Util/lang_util.h"

#include <boost/locale/conversion.hpp>

#include <algorithm>

namespace lang_util {

namespace {
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// Whether the key of some suffix of a that starts at a code point satisfies
// match. A primary key is not the concatenation of its letters' keys (ICU
// writes a script's lead byte once for a run of its letters, and one letter
// can weigh several bytes), so a's key itself cannot be searched for b's.
template <class Match>
bool AnySuffixKey(const Collator& collator, const std::string& a, Match match) {
  const char* end = a.data() + a.size();
  for (const char* p = a.data(); p != end; ++p) {
    if (!IsContinuationByte(*p) && match(collator.Transform(p, end))) return true;
  }
  return match(std::string());
}

std::string Convert(const std::string& s, boost::locale::converter_base::conversion_type how, const std::locale& loc) {
  return std::use_facet<boost::locale::converter<char>>(loc).convert(how, s.data(), s.data() + s.size(), 0);
}
}  // namespace

int Collator::Compare(const std::string& a, const std::string& b) const {
  const int r = m_facet->compare(boost::locale::collator_base::primary, a, b);
  return (r > 0) - (r < 0);
}

int Compare(const std::string& a, const std::string& b, const std::locale& loc) { return Collator(loc).Compare(a, b); }

bool Contains(const std::string& a, const std::string& b, const std::locale& loc) {
  const Collator collator(loc);
  const std::string keyB = collator.Transform(b);
  if (keyB.empty()) return true;
  return AnySuffixKey(collator, a, [&](const std::string& key) { return key.compare(0, keyB.size(), keyB) == 0; });
}

bool StartsWith(const std::string& a, const std::string& b, const std::locale& loc) {
  const Collator collator(loc);
  const std::string keyB = collator.Transform(b);
  const std::string keyA = collator.Transform(a);
  return keyA.compare(0, keyB.size(), keyB) == 0;
}

bool EndsWith(const std::string& a, const std::string& b, const std::locale& loc) {
  const Collator collator(loc);
  const std::string keyB = collator.Transform(b);
  if (keyB.empty()) return true;
  return AnySuffixKey(collator, a, [&](const std::string& key) { return key == keyB; });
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
