#include "Lib/Util/lang_util_detail.h"

#include <boost/locale/collator.hpp>
#include <boost/locale/info.hpp>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

// Boost.Locale 1.74 makes a primary key by converting the text with the
// locale's charset (invalid bytes skipped) and asking an ICU collator of the
// locale, at the primary strength, for the key of the result. The converter
// starts afresh at every byte that is not a UTF-8 continuation byte, so the
// suffixes of the text that start at a code point convert to the suffixes of
// the whole text's conversion: converting once is enough. ICU's
// ucol_nextSortKeyPart writes a key as ucol_getSortKey does and returns once
// it has the bytes asked for.
//
// A suffix that starts with a code point c whose own key is empty has the key
// of the suffix after c when c begins no contraction and belongs to no
// prefix context, so it neither changes nor takes part in the elements of
// the letters after it. Where the collator normalizes, which it does as if on
// the canonical decomposition, c must also be its own decomposition and stay
// in front when the marks after it are put in canonical order: its class is
// at most theirs. Such suffixes are not looked at: without this a run of
// combining marks would cost a key part as long as the rest of the run for
// each mark.

namespace lang_util::detail {

namespace {
void Check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// The code points of the collator's contractions and prefix contexts other
// than their last: those after which the next letters may weigh otherwise.
std::vector<UChar32> JoiningCodePoints(const UCollator* collator) {
  UErrorCode status = U_ZERO_ERROR;
  USet* strings = uset_openEmpty();
  ucol_getContractionsAndExpansions(collator, strings, nullptr, true, &status);
  std::vector<UChar32> result;
  for (int32_t i = 0; U_SUCCESS(status) && i < uset_getItemCount(strings); ++i) {
    UChar32 first, last;
    UChar buffer[64];
    const int32_t length = uset_getItem(strings, i, &first, &last, buffer, 64, &status);
    for (int32_t at = 0; at < length;) {
      UChar32 c;
      U16_NEXT(buffer, at, length, c);
      if (at < length) result.push_back(c);
    }
  }
  uset_close(strings);
  Check(status, "contractions");
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

// Enumerating the contractions takes milliseconds: once per locale.
const std::vector<UChar32>& CachedJoiningCodePoints(const std::string& locale, const UCollator* collator) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<UChar32>> cache;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(locale);
  if (it == cache.end()) it = cache.emplace(locale, JoiningCodePoints(collator)).first;
  return it->second;
}
}  // namespace

struct SuffixKeys::Icu {
  UCollator* collator = nullptr;
  icu::UnicodeString text;
  const std::vector<UChar32>* joining = nullptr;
  bool normalizes = false;
  std::unordered_map<UChar32, bool> inert;
  std::vector<uint16_t> leastClassFrom;  // by unit, where the collator normalizes
  std::size_t keysMade = 0;

  ~Icu() {
    if (collator) ucol_close(collator);
  }

  // The first count bytes of the key of the text from unit on, or all of it.
  std::string KeyPart(int32_t unit, int32_t count) {
    ++keysMade;
    UCharIterator iterator;
    uiter_setString(&iterator, text.getBuffer() + unit, text.length() - unit);
    uint32_t state[2] = {0, 0};
    std::string part(static_cast<std::size_t>(count), '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucol_nextSortKeyPart(collator, &iterator, state, reinterpret_cast<uint8_t*>(&part[0]), count, &status);
    Check(status, "sort key");
    part.resize(static_cast<std::size_t>(length));
    return part;
  }

  // Whether c weighs nothing and joins nothing; where the collator
  // normalizes, also that c decomposes to nothing else.
  bool Inert(UChar32 c) {
    const auto known = inert.find(c);
    if (known != inert.end()) return known->second;
    bool result = !U_IS_SURROGATE(c) && !std::binary_search(joining->begin(), joining->end(), c) &&
                  !(normalizes && u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) == U_DT_CANONICAL);
    if (result) {
      ++keysMade;
      UChar units[2];
      int32_t length = 0;
      U16_APPEND_UNSAFE(units, length, c);
      uint8_t key[2];
      result = ucol_getSortKey(collator, units, length, key, 2) == 1;  // only the closing NUL
    }
    inert.emplace(c, result);
    return result;
  }

  // Whether the suffix from unit has the key of the suffix after its first
  // code point. Where the collator normalizes, that code point must also stay
  // first when the rest is put in canonical order.
  bool PassesOver(int32_t unit) {
    const UChar32 c = text.char32At(unit);
    if (!Inert(c)) return false;
    if (!normalizes) return true;
    const int32_t next = unit + U16_LENGTH(c);
    return next == text.length() || u_getCombiningClass(c) <= leastClassFrom[static_cast<std::size_t>(next)];
  }

  // For each code point, the least combining class in the run of code points
  // from it that do not begin with a starter; 256 where there is none.
  void FindLeastClasses() {
    leastClassFrom.assign(static_cast<std::size_t>(text.length()), 256);
    uint16_t least = 256;
    for (int32_t unit = text.length(); unit > 0;) {
      UChar32 c;
      U16_PREV(text.getBuffer(), 0, unit, c);
      const auto lead = static_cast<uint16_t>(u_getIntPropertyValue(c, UCHAR_LEAD_CANONICAL_COMBINING_CLASS));
      least = lead == 0 ? 256 : std::min(least, lead);
      leastClassFrom[static_cast<std::size_t>(unit)] = least;
    }
  }
};

SuffixKeys::SuffixKeys(const std::locale& loc, const std::string& text) : m_icu(std::make_unique<Icu>()) {
  std::use_facet<boost::locale::collator<char>>(loc);
  const boost::locale::info& info = std::use_facet<boost::locale::info>(loc);
  const icu::Locale locale = icu::Locale::createCanonical(info.name().c_str());
  UErrorCode status = U_ZERO_ERROR;
  m_icu->collator = ucol_open(locale.getName(), &status);
  Check(status, "collator");
  ucol_setStrength(m_icu->collator, UCOL_PRIMARY);
  m_icu->normalizes = ucol_getAttribute(m_icu->collator, UCOL_NORMALIZATION_MODE, &status) == UCOL_ON;
  Check(status, "collator");
  m_icu->joining = &CachedJoiningCodePoints(locale.getName(), m_icu->collator);

  UConverter* converter = ucnv_open(info.encoding().c_str(), &status);
  Check(status, "converter");
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
  if (U_SUCCESS(status))
    m_icu->text = icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()), converter, status);
  ucnv_close(converter);
  Check(status, "conversion");
  if (m_icu->normalizes) m_icu->FindLeastClasses();
}

SuffixKeys::~SuffixKeys() = default;

bool SuffixKeys::Find(const std::string& key, bool whole) {
  const icu::UnicodeString& text = m_icu->text;
  const std::size_t need = key.size() + (whole ? 1 : 0);  // one byte more tells a longer key from key
  for (int32_t unit = 0; unit < text.length(); unit = text.moveIndex32(unit, 1)) {
    if (m_icu->PassesOver(unit)) continue;
    // Parts of doubling length: a suffix whose key soon leaves key's costs
    // a few bytes, however long key is.
    for (std::size_t count = std::min<std::size_t>(16, need);; count = std::min(2 * count, need)) {
      const std::string part = m_icu->KeyPart(unit, static_cast<int32_t>(count));
      if (key.compare(0, part.size(), part) != 0) break;
      if (part.size() < count || count == need) {
        if (part.size() == key.size()) return true;
        break;
      }
    }
  }
  return key.empty();  // the empty suffix's
}

std::size_t SuffixKeys::KeysMade() const { return m_icu->keysMade; }

}  // namespace lang_util::detail
