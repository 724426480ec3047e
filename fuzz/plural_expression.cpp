// The plural-expression check on arbitrary bytes, alone and in the header of
// a catalog. A catalog whose expression passes is handed to Boost.Locale,
// which compiles the expression and evaluates it at the edges of int, in its
// narrow and wide facets. A refusal is the expected outcome for most inputs;
// a crash, a trap, a stack overflow or a hang in either parser is the finding.
#include "Lib/Core/mo_catalog_check.h"
#include "Lib/Core/plural_expression.h"
#include "fuzz/catalog_locale.h"

#include <boost/locale/message.hpp>

#include <cstdint>
#include <string>

namespace {
// A little-endian catalog without a hash table: the header entry and one
// plural entry of four forms.
std::vector<char> Catalog(const std::string& expression) {
  const std::string strings[] = {
      "", std::string("one\0many", 8),
      "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=4; plural=" + expression + ";\n",
      std::string("0\0" "1\0" "2\0" "3", 7)};
  std::vector<char> bytes;
  const auto word = [&](std::uint32_t w) {
    for (int k = 0; k < 4; ++k) bytes.push_back(char(w >> (8 * k)));
  };
  for (std::uint32_t w : {0x950412deu, 0u, 2u, 28u, 44u, 0u, 0u}) word(w);
  std::uint32_t offset = 60;
  for (const std::string& s : strings) {
    word(s.size());
    word(offset);
    offset += s.size() + 1;
  }
  for (const std::string& s : strings) bytes.insert(bytes.end(), s.c_str(), s.c_str() + s.size() + 1);
  return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string expression(reinterpret_cast<const char*>(data), size);
  PluralExpressionFault(expression);
  const std::vector<char> catalog = Catalog(expression);
  if (!MoCatalogFault(catalog, "utf-8").empty()) return 0;
  const std::locale locale = CatalogLocale(catalog);
  const auto& narrow = std::use_facet<boost::locale::message_format<char>>(locale);
  const auto& wide = std::use_facet<boost::locale::message_format<wchar_t>>(locale);
  for (int n : kCounts) {
    narrow.get(0, nullptr, "one", n);
    wide.get(0, nullptr, L"one", n);
  }
  return 0;
}
