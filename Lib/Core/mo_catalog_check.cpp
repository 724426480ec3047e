#include "Lib/Core/mo_catalog_check.h"

#include "Lib/Core/plural_expression.h"

#include <boost/locale/encoding.hpp>

#include <cstring>

namespace {
namespace conv = boost::locale::conv;

constexpr std::uint64_t kHeaderBytes = 28;
constexpr std::uint32_t kMagic = 0x950412de;

// The catalog's bytes and the 32-bit words in them, read in its byte order.
class MoBytes {
 public:
  MoBytes(const std::vector<char>& bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

  std::uint64_t Size() const { return m_bytes.size(); }
  const char* At(std::uint64_t offset) const { return m_bytes.data() + offset; }
  // offset + 4 <= Size()
  std::uint32_t Word(std::uint64_t offset) const {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(m_bytes[offset + (m_bigEndian ? i : 3 - i)]);
      word = word << 8 | byte;
    }
    return word;
  }

 private:
  const std::vector<char>& m_bytes;
  bool m_bigEndian;
};

struct Layout {
  std::uint64_t count;
  std::uint64_t originals;     // table of (length, offset) pairs
  std::uint64_t translations;  // likewise
  std::uint64_t slots;
  std::uint64_t hash;
};

// A string's offset and its length without the terminating NUL.
struct Text {
  std::uint64_t offset;
  std::uint64_t length;
};
Text TextAt(const MoBytes& mo, std::uint64_t table, std::uint64_t i) {
  return {mo.Word(table + 8 * i + 4), mo.Word(table + 8 * i)};
}

std::string Numbered(const char* what, std::uint64_t i) { return what + (" " + std::to_string(i)); }

std::string TablesFault(const MoBytes& mo, const Layout& layout) {
  if (layout.count == 0) return "no header entry";
  if (layout.originals + 8 * layout.count > mo.Size()) return "table of original strings past the end of the file";
  if (layout.translations + 8 * layout.count > mo.Size()) return "table of translations past the end of the file";
  if (layout.slots == 0) return "";
  // Boost.Locale probes with a step of 1 + hash % (slots - 2), which
  // divides by zero for 2 slots and makes no sense for 1.
  if (layout.slots < 3) return "hash table of size " + std::to_string(layout.slots);
  if (layout.hash + 4 * layout.slots > mo.Size()) return "hash table past the end of the file";
  for (std::uint64_t i = 0; i < layout.slots; ++i) {
    const std::uint32_t entry = mo.Word(layout.hash + 4 * i);  // 1-based, 0 for an empty slot
    if (entry > layout.count) return Numbered("hash slot", i) + " names entry " + std::to_string(entry);
  }
  return "";
}

// Overlapping strings would let a small file stand for any amount of text
// to convert, so the strings together must fit in the file.
std::string StringsFault(const MoBytes& mo, const Layout& layout) {
  std::uint64_t total = 0;
  for (const auto& table : {std::make_pair(layout.originals, "original string"),
                            std::make_pair(layout.translations, "translation")}) {
    for (std::uint64_t i = 0; i < layout.count; ++i) {
      const Text text = TextAt(mo, table.first, i);
      if (text.offset + text.length >= mo.Size()) return Numbered(table.second, i) + " past the end of the file";
      if (*mo.At(text.offset + text.length) != '\0') return Numbered(table.second, i) + " not NUL-terminated";
      total += text.length + 1;
    }
  }
  return total > mo.Size() ? "strings overlap" : "";
}

// A header field as Boost.Locale takes it: from after key up to the first of
// separators.
std::string HeaderField(const std::string& header, const std::string& key, const char* separators) {
  const std::size_t at = header.find(key);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + key.size();
  return header.substr(begin, header.find_first_of(separators, begin) - begin);
}

// A charset name from the file, fit for a line of its own: bytes outside
// printable ASCII as \xNN escapes.
std::string Printable(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string printable;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte <= 0x7E && c != '\\') printable += c;
    else printable += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
  }
  return printable;
}

// Encoding names as Boost.Locale compares them: letters and digits, lower case.
std::string Normalized(const std::string& encoding) {
  std::string result;
  for (char c : encoding) {
    if (c >= 'A' && c <= 'Z') result += char(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) result += c;
  }
  return result;
}

bool Decodes(const char* begin, const char* end, const std::string& charset) {
  try {
    conv::to_utf<wchar_t>(begin, end, charset, conv::stop);
    return true;
  } catch (const conv::conversion_error&) {
    return false;
  }
}

// What Boost.Locale converts on loading: the wide facet decodes every
// original string (up to its first NUL) and translation; the narrow one
// converts the translations to the locale's encoding unless that is the
// catalog's own.
std::string TextsFault(const MoBytes& mo, const Layout& layout, const std::string& charset,
                       const std::string& localeEncoding) {
  try {
    conv::to_utf<wchar_t>("", "", charset, conv::stop);
  } catch (const conv::invalid_charset_error&) {
    return "unknown charset \"" + Printable(charset) + "\"";
  }
  const bool recode = Normalized(charset) != Normalized(localeEncoding);
  for (std::uint64_t i = 0; i < layout.count; ++i) {
    const char* original = mo.At(TextAt(mo, layout.originals, i).offset);
    if (!Decodes(original, original + std::strlen(original), charset))
      return Numbered("original string", i) + " not valid in " + Printable(charset);
    const Text text = TextAt(mo, layout.translations, i);
    const char* translation = mo.At(text.offset);
    if (!Decodes(translation, translation + text.length, charset))
      return Numbered("translation", i) + " not valid in " + Printable(charset);
    if (!recode) continue;
    try {
      conv::between(translation, translation + text.length, localeEncoding, charset, conv::stop);
    } catch (const std::runtime_error&) {
      return Numbered("translation", i) + " cannot be written in " + localeEncoding;
    }
  }
  return "";
}
}  // namespace

std::string MoCatalogFault(const std::vector<char>& bytes, const std::string& localeEncoding) {
  if (bytes.size() < kHeaderBytes) return "shorter than the " + std::to_string(kHeaderBytes) + "-byte header";
  if (bytes.size() > kMaxMoCatalogBytes) return "larger than " + std::to_string(kMaxMoCatalogBytes) + " bytes";
  const MoBytes little(bytes, false), big(bytes, true);
  if (little.Word(0) != kMagic && big.Word(0) != kMagic) return "bad magic number";
  const MoBytes& mo = little.Word(0) == kMagic ? little : big;
  const std::uint32_t revision = mo.Word(4);
  if (revision >> 16 > 1)
    return "unknown format revision " + std::to_string(revision >> 16) + "." + std::to_string(revision & 0xFFFF);

  const Layout layout{mo.Word(8), mo.Word(12), mo.Word(16), mo.Word(20), mo.Word(24)};
  std::string fault = TablesFault(mo, layout);
  if (fault.empty()) fault = StringsFault(mo, layout);
  if (!fault.empty()) return fault;

  // Boost.Locale reads the header as the C string of entry 0's translation.
  const std::string header = mo.At(TextAt(mo, layout.translations, 0).offset);
  const std::string charset = HeaderField(header, "charset=", " \r\n;");
  if (charset.empty()) return "no charset in the header";
  const std::string plural = HeaderField(header, "plural=", "\r\n;");
  if (!plural.empty()) {
    fault = PluralExpressionFault(plural);
    if (!fault.empty()) return "plural expression: " + fault;
  }
  return TextsFault(mo, layout, charset, localeEncoding);
}
