// Windows: names go to the wide-character API as UTF-16; reparse points
// (symbolic links, junctions) are opened, replaced and deleted themselves.
#include "src/output_file_system.h"

#include "src/windows_text.h"

#include <windows.h>

CreateResult CreateNewFile(const std::string& path, std::string& reason) {
  // CREATE_NEW fails when the name exists, so no file is truncated; share mode 0 keeps other opens
  // out until the handle is closed below.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Read before another call can replace the thread's last error.
    const DWORD error = GetLastError();
    reason = ErrorText(error);
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::kNameTaken
                                                                       : CreateResult::kFailed;
  }
  CloseHandle(file);
  return CreateResult::kCreated;
}

bool IsDirectoryEntry(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  // A junction or a directory link carries both attributes and so gives false.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy;
  // write-through delays the return until the move is on disk.
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  reason = ErrorText(GetLastError());
  return false;
}

RemoveResult RemoveFileEntry(const std::string& path, std::string& reason) {
  if (DeleteFileW(WidePath(path).c_str())) return RemoveResult::kRemoved;
  const DWORD error = GetLastError();
  reason = ErrorText(error);
  // Missing covers both an absent file and an absent directory on the way to it; other errors,
  // such as access denied, give kFailed.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? RemoveResult::kMissing
                                                                        : RemoveResult::kFailed;
}
