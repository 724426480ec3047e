// Windows: a byte-range lock through LockFileEx, which the system releases
// when the handle is closed or the process ends. The handle is not inherited.
#include "src/directory_lock.h"

#include "src/windows_text.h"

#include <windows.h>

DirectoryLock::~DirectoryLock() {
  if (m_handle != -1) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

LockResult DirectoryLock::Lock(const std::string& dir, std::string& reason) {
  const std::string path = dir + kLockFileName;
  // Sharing everything lets a second run open the file as well, so that it learns of the first
  // from the lock below (kTaken) and not from a failed open (kFailed).
  const HANDLE file =
      CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason = ErrorText(error);
    // TakeOutputDirectory goes on without a lock after kRefused but throws after kFailed.
    const bool refused = error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY || error == ERROR_WRITE_PROTECT;
    return refused ? LockResult::kRefused : LockResult::kFailed;
  }
  OVERLAPPED whole = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = GetLastError();
    // The error is read before this call, which may overwrite it.
    CloseHandle(file);
    reason = ErrorText(error);
    return error == ERROR_LOCK_VIOLATION ? LockResult::kTaken : LockResult::kFailed;
  }
  // Set only once the lock is held; the destructor's CloseHandle then gives it up.
  m_handle = reinterpret_cast<std::intptr_t>(file);
  return LockResult::kLocked;
}
