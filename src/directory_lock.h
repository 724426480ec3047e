// Keeps two runs from writing into one directory at once: an exclusive
// advisory lock on the file kLockFileName in it. The file stays in place
// (removing it would let a third run lock a fresh file while a second one
// still holds the old); the system drops the lock when the process ends,
// however it ends. Each platform implements it in a file of its own.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kLockFileName = ".envcube.lock";

enum class LockResult {
  kLocked,
  kTaken,    // another process holds it
  kRefused,  // no file can be made there (no such directory, no permission), so no output either
  kFailed,   // something else is in the way: `reason` says what
};

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Locks `dir` (empty: the current directory; otherwise ending in '/')
  // without waiting and without following a link at the lock file's name.
  LockResult Lock(const std::string& dir, std::string& reason);

 private:
  std::intptr_t m_handle = -1;  // a descriptor or a handle, each platform's own
};
