// Linux: names are bytes, off_t is 64-bit, and views are mmap'd.
#include "file_system.h"

#include <sys/mman.h>
#include <unistd.h>

namespace nvtt {

std::FILE* openFile(const char* path, const char* mode) { return std::fopen(path, mode); }

bool seekFile(std::FILE* file, uint64_t offset) {
  // A larger offset would turn negative in the cast to off_t.
  return offset <= uint64_t(INT64_MAX) && fseeko(file, off_t(offset), SEEK_SET) == 0;
}

int64_t fileLength(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return int64_t(ftello(file));
}

std::unique_ptr<FileView> FileView::map(std::FILE* file, uint64_t offset, uint64_t size) {
  // The last test keeps offset + size within the signed range, so the sums below cannot wrap.
  if (size == 0 || size > uint64_t(SIZE_MAX) || offset > uint64_t(INT64_MAX) - size) return nullptr;
  const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
  // mmap accepts only page-aligned offsets. With 4096-byte pages, offset 5000 and size 100 map
  // 1004 bytes from 4096, and data points 904 bytes in.
  const uint64_t start = offset / page * page;
  const uint64_t length = offset + size - start;
  void* base = mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fileno(file), off_t(start));
  if (base == MAP_FAILED) return nullptr;
  return std::unique_ptr<FileView>(new FileView(base, length, static_cast<const uint8_t*>(base) + (offset - start)));
}

FileView::~FileView() { munmap(base_, size_t(length_)); }

}  // namespace nvtt
