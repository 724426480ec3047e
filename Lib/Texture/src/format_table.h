// The output formats: one table maps the compression options to the DDS
// description of the texels and to the writer of a level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "options_private.h"

namespace nvtt {

struct FormatEntry {
  const char* name;
  Format format;
  bool anyPixelFormat;  // a block format: pixel type and channel sizes are not looked at
  PixelType pixelType;
  uint8_t bits[4];
  uint32_t bitsPerTexel;  // 0 for 4 x 4 blocks of 16 bytes
  uint32_t legacyFourCC;  // 0: only the DX10 header can describe it
  uint32_t dxgiFormat;
  bool storesRgba32f;  // the stored texels are laid out exactly as InputFormat_RGBA_32F
  // One level from four planes of width x height floats into levelBytes(width, height) bytes.
  void (*encode)(const float* const planes[4], int width, int height, uint8_t* out);
  // Texels [begin, end) of a level on the calling thread, out being the level's
  // first byte; null for block formats.
  void (*encodeTexels)(const float* const planes[4], size_t begin, size_t end, uint8_t* out);

  bool blockCompressed() const { return bitsPerTexel == 0; }
  uint64_t levelBytes(int width, int height) const;
};

// The entry for these options, or null for a combination that is not supported.
const FormatEntry* findFormat(const CompressionOptions::Private& options);

}  // namespace nvtt
