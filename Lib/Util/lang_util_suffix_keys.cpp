#include "Lib/Util/lang_util_detail.h"
#include "Lib/Util/lang_util_icu.h"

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
#include <bitset>
#include <map>
#include <mutex>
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
// the canonical decomposition, c must also be its own decomposition, and
// canonical order moves it behind the marks after it of a lower class: it
// must then stay first (its class is at most theirs), or be in no
// contraction or prefix context at all and land inside none that begins
// with a mark. Such suffixes are not looked at: without this a run of
// combining marks would cost a key part as long as the rest of the run for
// each mark.

namespace lang_util::detail {

namespace {

// The combining classes of the first and last code points of c's canonical
// decomposition.
uint8_t LeadClass(UChar32 c) {
  return static_cast<uint8_t>(u_getIntPropertyValue(c, UCHAR_LEAD_CANONICAL_COMBINING_CLASS));
}
uint8_t TrailClass(UChar32 c) {
  return static_cast<uint8_t>(u_getIntPropertyValue(c, UCHAR_TRAIL_CANONICAL_COMBINING_CLASS));
}

void SortUnique(std::vector<UChar32>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// What the collator's contractions and prefix contexts say about the code
// points in them.
struct Contexts {
  std::vector<UChar32> joining;  // in one but not last: the next letters may weigh otherwise
  std::vector<UChar32> inAny;
  // The classes c of marks that would split one that begins with a mark if
  // put in canonical order inside it: some code point of class < c in it is
  // followed by one of class >= c.
  std::bitset<256> splitting;
};

Contexts FindContexts(const UCollator* collator) {
  UErrorCode status = U_ZERO_ERROR;
  USet* strings = uset_openEmpty();
  ucol_getContractionsAndExpansions(collator, strings, nullptr, true, &status);
  Contexts result;
  for (int32_t i = 0; U_SUCCESS(status) && i < uset_getItemCount(strings); ++i) {
    UChar32 first, last;
    UChar buffer[64];
    const int32_t length = uset_getItem(strings, i, &first, &last, buffer, 64, &status);
    UChar32 previous = U_SENTINEL;
    bool beginsWithMark = false;
    for (int32_t at = 0; at < length;) {
      UChar32 c;
      U16_NEXT(buffer, at, length, c);
      result.inAny.push_back(c);
      if (at < length) result.joining.push_back(c);
      if (previous == U_SENTINEL) beginsWithMark = LeadClass(c) != 0;
      if (beginsWithMark && previous != U_SENTINEL)
        for (int cls = TrailClass(previous) + 1; cls <= LeadClass(c); ++cls) result.splitting.set(cls);
      previous = c;
    }
  }
  uset_close(strings);
  CheckIcu(status, "contractions");
  SortUnique(result.joining);
  SortUnique(result.inAny);
  return result;
}

// Enumerating the contractions takes milliseconds: once per locale.
const Contexts& CachedContexts(const std::string& locale, const UCollator* collator) {
  static std::mutex mutex;
  static std::map<std::string, Contexts> cache;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(locale);
  if (it == cache.end()) it = cache.emplace(locale, FindContexts(collator)).first;
  return it->second;
}
}  // namespace

struct SuffixKeys::Icu {
  UCollator* collator = nullptr;
  icu::UnicodeString text;
  const Contexts* contexts = nullptr;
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
    CheckIcu(status, "sort key");
    part.resize(static_cast<std::size_t>(length));
    return part;
  }

  // Whether c weighs nothing and joins nothing; where the collator
  // normalizes, also that c decomposes to nothing else.
  bool Inert(UChar32 c) {
    const auto known = inert.find(c);
    if (known != inert.end()) return known->second;
    bool result = !U_IS_SURROGATE(c) && !std::binary_search(contexts->joining.begin(), contexts->joining.end(), c) &&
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
  // first when the rest is put in canonical order, or be in no contraction
  // or prefix context and split none that begins with a mark.
  bool PassesOver(int32_t unit) {
    const UChar32 c = text.char32At(unit);
    if (!Inert(c)) return false;
    if (!normalizes) return true;
    const int32_t next = unit + U16_LENGTH(c);
    const uint8_t cls = u_getCombiningClass(c);
    if (next == text.length() || cls <= leastClassFrom[static_cast<std::size_t>(next)]) return true;
    return !contexts->splitting.test(cls) && !std::binary_search(contexts->inAny.begin(), contexts->inAny.end(), c);
  }

  // For each code point, the least combining class in the run of code points
  // from it that do not begin with a starter; 256 where there is none.
  void FindLeastClasses() {
    leastClassFrom.assign(static_cast<std::size_t>(text.length()), 256);
    uint16_t least = 256;
    for (int32_t unit = text.length(); unit > 0;) {
      UChar32 c;
      U16_PREV(text.getBuffer(), 0, unit, c);
      const uint16_t lead = LeadClass(c);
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
  CheckIcu(status, "collator");
  ucol_setStrength(m_icu->collator, UCOL_PRIMARY);
  m_icu->normalizes = ucol_getAttribute(m_icu->collator, UCOL_NORMALIZATION_MODE, &status) == UCOL_ON;
  CheckIcu(status, "collator");
  m_icu->contexts = &CachedContexts(locale.getName(), m_icu->collator);

  const Converter converter = OpenSkippingConverter(info.encoding());
  m_icu->text = icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()), converter.get(), status);
  CheckIcu(status, "conversion");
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
