// Windows: names go to the wide-character functions as UTF-16, positions use
// the 64-bit seek, and views are file mappings.
#include "file_system.h"
#include "wide_name_windows.h"

#include <io.h>
#include <windows.h>

#include <string>

namespace nvtt {

// Returns an empty string for invalid UTF-8 as well as for empty text. Passing -1 makes the length
// include the terminator, so "abc" gives 4 and the final resize drops it to 3.
std::wstring wideName(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring out(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &out[0], length);
  out.resize(size_t(length) - 1);
  return out;
}

std::FILE* openFile(const char* path, const char* mode) {
  const std::wstring widePath = wideName(path);
  if (widePath.empty()) return nullptr;
  return _wfopen(widePath.c_str(), wideName(mode).c_str());
}

bool seekFile(std::FILE* file, uint64_t offset) {
  return offset <= uint64_t(INT64_MAX) && _fseeki64(file, int64_t(offset), SEEK_SET) == 0;
}

int64_t fileLength(std::FILE* file) {
  if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
  return _ftelli64(file);
}

std::unique_ptr<FileView> FileView::map(std::FILE* file, uint64_t offset, uint64_t size) {
  if (size == 0 || size > uint64_t(SIZE_MAX) || offset > uint64_t(INT64_MAX) - size) return nullptr;
  // The handle still belongs to the FILE, so it is not closed here.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // Zero for both size halves makes the mapping as long as the file.
  const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) return nullptr;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  // A view must start at a multiple of the allocation granularity, not just of a page. With 65536,
  // offset 70000 and size 100 map 4564 bytes from 65536, and data points 4464 bytes in.
  const uint64_t start = offset / system.dwAllocationGranularity * system.dwAllocationGranularity;
  const uint64_t length = offset + size - start;
  void* base = MapViewOfFile(mapping, FILE_MAP_READ, DWORD(start >> 32), DWORD(start), SIZE_T(length));
  CloseHandle(mapping);  // the view keeps the mapping alive
  if (!base) return nullptr;
  return std::unique_ptr<FileView>(new FileView(base, length, static_cast<const uint8_t*>(base) + (offset - start)));
}

// Needs the address MapViewOfFile returned, hence base_ and not data_, which may lie further in.
FileView::~FileView() { UnmapViewOfFile(base_); }

}  // namespace nvtt
