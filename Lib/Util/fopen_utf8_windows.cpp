// Windows: the C runtime's narrow fopen takes the ANSI code page, so names go
// to the wide-character functions as UTF-16.
#include "Lib/Util/fopen_utf8.h"

#include "Lib/Util/utf16.h"

#include <wchar.h>

namespace {
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
}  // namespace

FILE* fopen_utf8(const char* path, const char* mode) {
  const std::u16string wideMode = Utf8ToUtf16(mode);
  const std::u16string widePath = Utf8ToUtf16(path);
  return _wfopen(Wide(widePath), Wide(wideMode));
}

FILE* freopen_utf8(const char* path, const char* mode, FILE* stream) {
  const std::u16string wideMode = Utf8ToUtf16(mode);
  const std::u16string widePath = Utf8ToUtf16(path);
  return _wfreopen(Wide(widePath), Wide(wideMode), stream);
}
