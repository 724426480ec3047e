#include "Lib/Util/fopen_utf8.h"

#include <stdexcept>

namespace {
// Accepts exactly what a strict UTF-8 to UTF-16 decoder with a U+10FFFF
// ceiling accepts: no overlong forms, no encoded surrogate halves, no cut-off
// sequences. A leading byte-order mark is an ordinary character.
void CheckUtf8(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) continue;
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
      throw std::range_error("bad conversion");
    }
    for (int i = 0; i < length; ++i, ++p) {
      // The terminating NUL fails this test too, so a cut-off sequence never
      // reads past the end.
      if ((*p & 0xC0) != 0x80) throw std::range_error("bad conversion");
      code = (code << 6) | (*p & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      throw std::range_error("bad conversion");
  }
}
}  // namespace

FILE* fopen_utf8(const char* path, const char* mode) {
  CheckUtf8(mode);
  CheckUtf8(path);
  return std::fopen(path, mode);
}

FILE* freopen_utf8(const char* path, const char* mode, FILE* stream) {
  CheckUtf8(mode);
  CheckUtf8(path);
  return std::freopen(path, mode, stream);
}
