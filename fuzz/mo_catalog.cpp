// The catalog check on arbitrary bytes. What it accepts is handed to
// Boost.Locale and looked up: by every key it holds (up to a bound), with and
// without a context, as a plural at the edges of int, and by a missing id. A
// refusal is the expected outcome for most inputs; an accepted catalog that
// fails to load, crashes, over-reads or traps is the finding.
#include "Lib/Core/mo_catalog_check.h"
#include "fuzz/catalog_locale.h"

#include <boost/locale/encoding.hpp>
#include <boost/locale/message.hpp>

#include <algorithm>
#include <cstdint>

namespace {
// A word of a checked catalog, in its byte order.
std::uint32_t Word(const std::vector<char>& bytes, std::size_t at) {
  const bool big = static_cast<unsigned char>(bytes[0]) == 0x95;
  std::uint32_t word = 0;
  for (int k = 0; k < 4; ++k) word = word << 8 | static_cast<unsigned char>(bytes[at + (big ? k : 3 - k)]);
  return word;
}

// Reads a found text to its end, so a text reaching past its catalog shows.
template <class Char>
void Touch(const Char* text) {
  if (!text) return;
  volatile std::size_t sink = std::char_traits<Char>::length(text);
  (void)sink;
}

template <class Char>
void LookUp(const boost::locale::message_format<Char>& facet, const Char* context, const Char* id) {
  Touch(facet.get(0, context, id));
  for (int n : kCounts) Touch(facet.get(0, context, id, n));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<char> bytes(data, data + size);
  if (!MoCatalogFault(bytes, "utf-8").empty()) return 0;
  const std::locale locale = CatalogLocale(bytes);
  const auto& narrow = std::use_facet<boost::locale::message_format<char>>(locale);
  const auto& wide = std::use_facet<boost::locale::message_format<wchar_t>>(locale);
  std::vector<std::string> ids{"\x01 no such id"};
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(Word(bytes, 8), 16); ++i)
    ids.emplace_back(bytes.data() + Word(bytes, Word(bytes, 12) + 8 * i + 4));
  for (const std::string& id : ids) {
    LookUp<char>(narrow, nullptr, id.c_str());
    LookUp<char>(narrow, "menu", id.c_str());
    const std::wstring wideId = boost::locale::conv::to_utf<wchar_t>(id, "UTF-8", boost::locale::conv::skip);
    LookUp<wchar_t>(wide, nullptr, wideId.c_str());
  }
  return 0;
}
