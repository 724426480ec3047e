/*
 * Both directions walk a NUL-terminated string once, turn each sequence into one code point and
 * write that code point in the other form before reading on. A check that fails throws through
 * BadConversion, so the caller gets no partial result. Since a NUL ends the input, the output
 * never holds one, and an empty input gives an empty string.
 */
#include "Lib/Util/utf16.h"

#include <stdexcept>

namespace {
[[noreturn]] void BadConversion() { throw std::range_error("bad conversion"); }

void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    // Taking off 0x10000 leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, which
    // gives 0xD83D and 0xDE00.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
}
}  // namespace

std::u16string Utf8ToUtf16(const char* text) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      continue;
    }
    int length;
    char32_t code;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
      length = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
      BadConversion();
    }
    for (int i = 0; i < length; ++i, ++p) {
      // The terminating NUL fails this test too, so a cut-off sequence never
      // reads past the end.
      if ((*p & 0xC0) != 0x80) BadConversion();
      code = (code << 6) | (*p & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the minimum of 0x80 for two bytes, so they are refused as
    // overlong.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) BadConversion();
    AppendUtf16(out, code);
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    char32_t code = *p;
    if (code >= 0xDC00 && code <= 0xDFFF) BadConversion();
    if (code >= 0xD800 && code <= 0xDBFF) {
      // Reading p[1] stays in bounds because *p is not the terminator; a terminator there fails
      // the range test.
      if (p[1] < 0xDC00 || p[1] > 0xDFFF) BadConversion();
      code = 0x10000 + ((code - 0xD800) << 10) + (*++p - 0xDC00);
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}
