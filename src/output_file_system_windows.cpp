// Windows: names go to the wide-character API as UTF-16; reparse points
// (symbolic links, junctions) are opened, replaced and deleted themselves.
#include "src/output_file_system.h"

#include "Lib/Util/utf16.h"

#include <windows.h>

#include <stdexcept>

namespace {
std::wstring Wide(const std::string& path) {
  const std::u16string text = Utf8ToUtf16(path.c_str());
  return std::wstring(text.begin(), text.end());
}

// The system's message for an error code, without its trailing period and line break.
std::string ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer) text.assign(buffer, buffer + length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u'.' || text.back() == u' '))
    text.pop_back();
  if (text.empty()) return "error " + std::to_string(error);
  try {
    return Utf16ToUtf8(text.c_str());
  } catch (const std::range_error&) {
    return "error " + std::to_string(error);
  }
}
}  // namespace

CreateResult CreateNewFile(const std::string& path, std::string& reason) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason = ErrorText(error);
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::kNameTaken
                                                                       : CreateResult::kFailed;
  }
  CloseHandle(file);
  return CreateResult::kCreated;
}

bool IsDirectoryEntry(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  reason = ErrorText(GetLastError());
  return false;
}

RemoveResult RemoveFileEntry(const std::string& path, std::string& reason) {
  if (DeleteFileW(Wide(path).c_str())) return RemoveResult::kRemoved;
  const DWORD error = GetLastError();
  reason = ErrorText(error);
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? RemoveResult::kMissing
                                                                        : RemoveResult::kFailed;
}
