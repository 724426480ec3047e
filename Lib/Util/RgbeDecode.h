// Internals of LoadRgbe.
#pragma once

#include "Lib/Util/tools/texture_conversion_util.h"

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

[[noreturn]] void ThrowOpenError(const std::string& path);

// The pixels of a width x height image (both positive) that starts at the
// stream's position, scanline i into row height-1-i of image. The image is
// made only when what is left of the stream can hold the pixels; the stream
// may be read beyond them.
int ReadPixelsBottomUp(FILE* f, int32_t width, int32_t height, std::optional<tex_util::RawTextureContainer<float>>& image);

}  // namespace rgbe_detail
