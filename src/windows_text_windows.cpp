/*
 * Converts paths to UTF-16 for Windows calls and turns Windows error codes into UTF-8 text,
 * falling back to the bare number when no message can be had.
 */
#include "src/windows_text.h"

#include "Lib/Util/utf16.h"

#include <stdexcept>

std::wstring WidePath(const std::string& path) {
  // c_str() ends the path at its first NUL. The units are then copied one for one, since wchar_t
  // is 16 bits wide on Windows.
  const std::u16string text = Utf8ToUtf16(path.c_str());
  return std::wstring(text.begin(), text.end());
}

std::string ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system writes a pointer through this argument, hence the cast, and
  // LocalFree has to release it. IGNORE_INSERTS leaves marks such as %1 in the text, because no
  // arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer) text.assign(buffer, buffer + length);
  LocalFree(buffer);
  // "Access is denied.\r\n" loses "\n", "\r" and "." in turn. A message made only of such
  // characters ends up empty and gives "error 5" or the like.
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u'.' || text.back() == u' '))
    text.pop_back();
  if (text.empty()) return "error " + std::to_string(error);
  try {
    return Utf16ToUtf8(text.c_str());
  } catch (const std::range_error&) {
    return "error " + std::to_string(error);
  }
}
