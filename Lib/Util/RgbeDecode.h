// Internals of the RGBE reader shared by LoadRgbe and the C-style routines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace rgbe_detail {

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

struct Bytes {
  std::unique_ptr<unsigned char[]> data;
  size_t size = 0;
};

// Bounds on the pixel data of a width x height image (both positive): the
// fewest bytes any valid encoding takes, and the most the reader can consume.
uint64_t MinPixelBytes(int32_t width, int32_t height);
uint64_t MaxPixelBytes(int32_t width, int32_t height);

[[noreturn]] void ThrowOpenError(const std::string& path);

// Reads the rest of the stream, at most limit bytes.
Bytes ReadRest(FILE* f, uint64_t limit);

// RGBE_ReadPixels_RLE on bytes in memory, scanline i going to row height-1-i
// of image; a null image decodes and discards.
int DecodeBottomUp(const Bytes& bytes, float* image, int32_t width, int32_t height);

}  // namespace rgbe_detail
