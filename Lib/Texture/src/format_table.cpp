#include "format_table.h"

#include <vector>

#include "bc6h/bc6h.h"
#include "dds_format.h"
#include "half.h"

namespace nvtt {
namespace {

bool writeAll(std::FILE* file, const void* data, size_t bytes) {
  return bytes == 0 || std::fwrite(data, 1, bytes, file) == bytes;
}

// Interleaves R, G, B, A row by row, so only one row is ever held converted.
template <typename Texel, typename Convert>
bool writeInterleaved(const float* const planes[4], int width, int height, std::FILE* file, Convert convert) {
  std::vector<Texel> row(size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    const size_t base = size_t(y) * width;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) row[size_t(x) * 4 + c] = convert(planes[c][base + x]);
    if (!writeAll(file, row.data(), row.size() * sizeof(Texel))) return false;
  }
  return true;
}

bool writeRgba32f(const float* const planes[4], int width, int height, std::FILE* file) {
  return writeInterleaved<float>(planes, width, height, file, [](float v) { return v; });
}

bool writeRgba16f(const float* const planes[4], int width, int height, std::FILE* file) {
  return writeInterleaved<uint16_t>(planes, width, height, file, floatToHalf);
}

bool writeBc6h(const float* const planes[4], int width, int height, std::FILE* file) {
  std::vector<uint8_t> blocks(size_t((width + 3) / 4) * size_t((height + 3) / 4) * 16);
  bc6h::EncodeImage(planes[0], planes[1], planes[2], width, height, blocks.data());
  return writeAll(file, blocks.data(), blocks.size());
}

const FormatEntry kFormats[] = {
    {"RGBA 32-bit float", Format_RGB, false, PixelType_Float, {32, 32, 32, 32}, 128, dds::D3DFMT_A32B32G32R32F,
     dds::DXGI_FORMAT_R32G32B32A32_FLOAT, writeRgba32f},
    {"RGBA 16-bit float", Format_RGB, false, PixelType_Float, {16, 16, 16, 16}, 64, dds::D3DFMT_A16B16G16R16F,
     dds::DXGI_FORMAT_R16G16B16A16_FLOAT, writeRgba16f},
    {"BC6H unsigned", Format_BC6, true, PixelType_UnsignedNorm, {0, 0, 0, 0}, 0, 0, dds::DXGI_FORMAT_BC6H_UF16,
     writeBc6h},
};

}  // namespace

uint64_t FormatEntry::levelBytes(int width, int height) const {
  if (blockCompressed()) return uint64_t((width + 3) / 4) * uint64_t((height + 3) / 4) * 16;
  return (uint64_t(bitsPerTexel) * uint64_t(width) + 7) / 8 * uint64_t(height);
}

const FormatEntry* findFormat(const CompressionOptions::Private& options) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format != options.format) continue;
    if (entry.anyPixelFormat) return &entry;
    if (entry.pixelType == options.pixelType && entry.bits[0] == options.bits[0] &&
        entry.bits[1] == options.bits[1] && entry.bits[2] == options.bits[2] && entry.bits[3] == options.bits[3])
      return &entry;
  }
  return nullptr;
}

}  // namespace nvtt
