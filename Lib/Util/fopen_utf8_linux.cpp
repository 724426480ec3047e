// Linux: file names are bytes, so a checked name is passed on unchanged.
#include "Lib/Util/fopen_utf8.h"

#include "Lib/Util/utf16.h"

FILE* fopen_utf8(const char* path, const char* mode) {
  Utf8ToUtf16(mode);  // checks only: what the Windows build would refuse fails here too
  Utf8ToUtf16(path);
  return std::fopen(path, mode);
}

FILE* freopen_utf8(const char* path, const char* mode, FILE* stream) {
  Utf8ToUtf16(mode);
  Utf8ToUtf16(path);
  return std::freopen(path, mode, stream);
}
