// Linux: O_EXCL never follows a link, and rename and unlink act on the name.
#include "src/output_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The descriptor is closed at once, so only an empty file stays behind to hold the name; the umask
// narrows 0666.
CreateResult CreateNewFile(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Copied first, since strerror may change errno before the comparison below.
    const int error = errno;
    reason = std::strerror(error);
    return error == EEXIST ? CreateResult::kNameTaken : CreateResult::kFailed;
  }
  ::close(fd);
  return CreateResult::kCreated;
}

bool IsDirectoryEntry(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a link to a directory gives false, as does a missing path.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
  // Replaces an existing file in one step, but fails across file systems.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

RemoveResult RemoveFileEntry(const std::string& path, std::string& reason) {
  if (::unlink(path.c_str()) == 0) return RemoveResult::kRemoved;
  const int error = errno;
  reason = std::strerror(error);
  // ENOENT also covers a missing parent directory; reason is filled in then too.
  return error == ENOENT ? RemoveResult::kMissing : RemoveResult::kFailed;
}
