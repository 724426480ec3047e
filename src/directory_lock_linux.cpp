// Linux: flock belongs to the open file, so a second open of the same file,
// in this process or another, is refused until the first one is closed.
#include "src/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

DirectoryLock::~DirectoryLock() {
  if (m_handle >= 0) ::close(static_cast<int>(m_handle));
}

LockResult DirectoryLock::Lock(const std::string& dir, std::string& reason) {
  const std::string path = dir + kLockFileName;
  // Read-only is enough for flock, and opens a lock file that another user made.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    reason = std::strerror(error);
    const bool refused =
        error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS;
    return refused ? LockResult::kRefused : LockResult::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    reason = std::strerror(error);
    return error == EWOULDBLOCK ? LockResult::kTaken : LockResult::kFailed;
  }
  m_handle = fd;
  return LockResult::kLocked;
}
