// Windows: a file handle, sized with SetEndOfFile (which allocates its
// clusters) and mapped one window at a time through a file mapping.
#include "mapped_output.h"

#include <windows.h>

#include "wide_name_windows.h"

namespace nvtt {

namespace {
HANDLE asHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool setLength(HANDLE file, uint64_t length) {
  LARGE_INTEGER end;
  end.QuadPart = LONGLONG(length);
  return SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}
}  // namespace

std::unique_ptr<MappedOutput> MappedOutput::create(const char* path, uint64_t size) {
  if (!path || size == 0 || size > uint64_t(INT64_MAX)) return nullptr;
  const std::wstring name = wideName(path);
  if (name.empty()) return nullptr;
  // Anything but a disk file is left to the stream unopened: opening a pipe
  // (named in the device namespace, \\.\pipe\...) would connect to it.
  auto separator = [&name](size_t i) { return name[i] == L'\\' || name[i] == L'/'; };
  if (name.size() >= 4 && separator(0) && separator(1) && name[2] == L'.' && separator(3)) return nullptr;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return nullptr;
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(file) != FILE_TYPE_DISK || !setLength(file, size)) {
    if (GetFileType(file) == FILE_TYPE_DISK) (void)setLength(file, 0);
    CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<MappedOutput>(new MappedOutput(reinterpret_cast<intptr_t>(file), size));
}

void MappedOutput::unmap() {
  if (map_) UnmapViewOfFile(map_);
  map_ = nullptr;
  mapBytes_ = 0;
}

uint8_t* MappedOutput::window(uint64_t begin, uint64_t end, bool /*largeFolios*/) {
  unmap();
  if (handle_ == kClosed || begin >= end || end > size_) return nullptr;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const uint64_t start = begin / system.dwAllocationGranularity * system.dwAllocationGranularity;
  const HANDLE mapping = CreateFileMappingW(asHandle(handle_), nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (!mapping) return nullptr;
  void* p = MapViewOfFile(mapping, FILE_MAP_WRITE, DWORD(start >> 32), DWORD(start), SIZE_T(end - start));
  CloseHandle(mapping);  // the view keeps the mapping alive
  if (!p) return nullptr;
  map_ = p;
  mapBytes_ = end - start;
  return static_cast<uint8_t*>(p) + (begin - start);
}

bool MappedOutput::finish(uint64_t keep) {
  if (handle_ == kClosed) return false;
  unmap();
  const HANDLE file = asHandle(handle_);
  bool ok = keep >= size_ || setLength(file, keep);
  if (!CloseHandle(file)) ok = false;
  handle_ = kClosed;
  return ok;
}

}  // namespace nvtt
