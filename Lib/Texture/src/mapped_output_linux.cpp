// Linux: an fd, reserved with fallocate and mapped with mmap.
#include "mapped_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nvtt {

std::unique_ptr<MappedOutput> MappedOutput::create(const char* path, uint64_t size) {
  if (!path || size == 0 || size > uint64_t(INT64_MAX)) return nullptr;
  // Anything but a regular file is left to the stream unopened: opening a pipe
  // for reading and writing would end its reader's wait.
  struct stat st;
  if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // fallocate and not posix_fallocate: where the file system cannot reserve
  // space, the C library's fallback writes every block on this thread.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fallocate(fd, 0, 0, off_t(size)) != 0) {
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::ftruncate(fd, 0);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<MappedOutput>(new MappedOutput(fd, size));
}

void MappedOutput::unmap() {
  if (map_) ::munmap(map_, size_t(mapBytes_));
  map_ = nullptr;
  mapBytes_ = 0;
}

uint8_t* MappedOutput::window(uint64_t begin, uint64_t end, bool largeFolios) {
  unmap();
  if (handle_ == kClosed || begin >= end || end > size_) return nullptr;
  const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
  const uint64_t start = begin / page * page;
  void* p = ::mmap(nullptr, size_t(end - start), PROT_READ | PROT_WRITE, MAP_SHARED, int(handle_), off_t(start));
  if (p == MAP_FAILED) return nullptr;
  // Advice only; a kernel without it refuses, harmlessly.
  if (largeFolios) (void)::madvise(p, size_t(end - start), MADV_HUGEPAGE);
  map_ = p;
  mapBytes_ = end - start;
  return static_cast<uint8_t*>(p) + (begin - start);
}

bool MappedOutput::finish(uint64_t keep) {
  if (handle_ == kClosed) return false;
  unmap();
  const int fd = int(handle_);
  bool ok = keep >= size_ || ::ftruncate(fd, off_t(keep)) == 0;
  if (::close(fd) != 0) ok = false;
  handle_ = kClosed;
  return ok;
}

}  // namespace nvtt
