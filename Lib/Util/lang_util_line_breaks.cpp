#include "Lib/Util/lang_util_detail.h"
#include "Lib/Util/lang_util_icu.h"

#include <boost/locale/boundary/facets.hpp>
#include <boost/locale/info.hpp>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <string>

// Boost.Locale 1.74 analyses a char text by converting it with the locale's
// charset (invalid bytes skipped), running ICU's line break iterator on the
// result and mapping each break back by counting code points through the
// bytes again. This does the same, step by step, with one iterator and one
// converter for all texts: Boost.Locale opens new ones for every text and
// every break.

namespace lang_util::detail {

struct LineBreaks::Icu {
  std::unique_ptr<icu::BreakIterator> iterator;
  Converter converter;

  // The bytes from p that hold the next n code points, as a fresh converter
  // reads them: invalid bytes before a code point go with it. 0 when the
  // converter fails first, as in Boost.Locale.
  std::size_t Advance(int32_t n, const char* p, const char* end) {
    ucnv_resetToUnicode(converter.get());
    const char* const from = p;
    while (n > 0 && p < end) {
      UErrorCode status = U_ZERO_ERROR;
      ucnv_getNextUChar(converter.get(), &p, end, &status);
      if (U_FAILURE(status)) return 0;
      --n;
    }
    return static_cast<std::size_t>(p - from);
  }
};

LineBreaks::LineBreaks(const std::locale& loc) : m_icu(std::make_unique<Icu>()) {
  std::use_facet<boost::locale::boundary::boundary_indexing<char>>(loc);
  const boost::locale::info& info = std::use_facet<boost::locale::info>(loc);
  UErrorCode status = U_ZERO_ERROR;
  m_icu->iterator.reset(icu::BreakIterator::createLineInstance(icu::Locale::createCanonical(info.name().c_str()), status));
  CheckIcu(status, "line break iterator");
  m_icu->converter = OpenSkippingConverter(info.encoding());
}

LineBreaks::~LineBreaks() = default;

void LineBreaks::Find(const char* begin, const char* end, std::vector<std::size_t>& ends) {
  ends.clear();
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text(begin, static_cast<int32_t>(end - begin), m_icu->converter.get(), status);
  CheckIcu(status, "conversion");
  icu::BreakIterator& iterator = *m_icu->iterator;
  iterator.setText(text);
  iterator.first();
  int32_t fromUnit = 0;
  std::size_t fromByte = 0;
  for (int32_t unit = iterator.next(); unit != icu::BreakIterator::DONE; unit = iterator.next()) {
    fromByte += m_icu->Advance(text.countChar32(fromUnit, unit - fromUnit), begin + fromByte, end);
    fromUnit = unit;
    ends.push_back(fromByte);
  }
}

}  // namespace lang_util::detail
