// The file operations of the library that differ by platform: names are UTF-8
// on every platform, and positions 64-bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace nvtt {

std::FILE* openFile(const char* path, const char* mode);

// Moves to byte offset from the start; false on failure.
bool seekFile(std::FILE* file, uint64_t offset);
// The file's length (leaving the position at its end), -1 on failure.
int64_t fileLength(std::FILE* file);

// Bytes [offset, offset + size) of an open file, mapped read-only.
class FileView {
 public:
  // Null when the range cannot be mapped: the caller reads it instead.
  static std::unique_ptr<FileView> map(std::FILE* file, uint64_t offset, uint64_t size);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  const uint8_t* data() const { return data_; }

 private:
  FileView(void* base, uint64_t length, const uint8_t* data) : base_(base), length_(length), data_(data) {}

  void* base_;
  uint64_t length_;
  const uint8_t* data_;
};

}  // namespace nvtt
