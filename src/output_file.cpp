#include "src/output_file.h"

#include "src/failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace {

[[noreturn]] void ThrowCannotWrite(const std::string& path, int error) {
  ThrowFileError("cannot write", path, std::strerror(error));
}

// Creates a regular file that did not exist: O_EXCL never follows a link.
// Returns false with errno set; EEXIST when the name is taken.
bool CreateNew(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A hidden name in the directory of `path`: ".<name>.<6 random characters>".
std::string TempName(const std::string& path, std::mt19937& random) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
  return name;
}

}  // namespace

StagedFile::StagedFile(std::string path) : m_path(std::move(path)) {
  // Found now rather than at the rename, before the output is made.
  struct stat st;
  if (::lstat(m_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ThrowCannotWrite(m_path, EISDIR);
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0;; ++attempt) {
    m_temp = TempName(m_path, random);
    if (CreateNew(m_temp)) return;
    if (errno != EEXIST || attempt == 99) ThrowCannotWrite(m_path, errno);
  }
}

StagedFile::~StagedFile() {
  if (!m_committed) ::unlink(m_temp.c_str());
}

void StagedFile::Commit() {
  if (std::rename(m_temp.c_str(), m_path.c_str()) != 0) ThrowCannotWrite(m_path, errno);
  m_committed = true;
}

ScratchFile::ScratchFile(std::string path) : m_path(std::move(path)) {
  if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) ThrowCannotWrite(m_path, errno);
  if (!CreateNew(m_path)) ThrowCannotWrite(m_path, errno);
}

ScratchFile::~ScratchFile() {
  if (!m_removed) ::unlink(m_path.c_str());
}

void ScratchFile::Remove() {
  m_removed = true;
  if (::unlink(m_path.c_str()) != 0) ThrowFileError("cannot remove", m_path, std::strerror(errno));
}
