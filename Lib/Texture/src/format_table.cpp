#include "format_table.h"

#include "bc6h/bc6h.h"
#include "dds_format.h"
#include "half.h"
#include "parallel.h"

namespace nvtt {
namespace {

// R, G, B, A interleaved; ranges of texels in parallel.
template <typename Texel, typename Convert>
void encodeInterleaved(const float* const planes[4], int width, int height, uint8_t* out, Convert convert) {
  const float* p[4] = {planes[0], planes[1], planes[2], planes[3]};
  const size_t texels = size_t(width) * size_t(height);
  parallelForStored(out, texels, 4 * sizeof(Texel), [=](size_t begin, size_t end) {
    Texel* texel = reinterpret_cast<Texel*>(out) + begin * 4;
    for (size_t i = begin; i < end; ++i)
      for (int c = 0; c < 4; ++c) *texel++ = convert(p[c][i]);
  });
}

void encodeRgba32f(const float* const planes[4], int width, int height, uint8_t* out) {
  encodeInterleaved<float>(planes, width, height, out, [](float v) { return v; });
}

void encodeRgba16f(const float* const planes[4], int width, int height, uint8_t* out) {
  encodeInterleaved<uint16_t>(planes, width, height, out, floatToHalf);
}

void encodeBc6h(const float* const planes[4], int width, int height, uint8_t* out) {
  bc6h::EncodeImage(planes[0], planes[1], planes[2], width, height, out, threadCount());
}

const FormatEntry kFormats[] = {
    {"RGBA 32-bit float", Format_RGB, false, PixelType_Float, {32, 32, 32, 32}, 128, dds::D3DFMT_A32B32G32R32F,
     dds::DXGI_FORMAT_R32G32B32A32_FLOAT, true, encodeRgba32f},
    {"RGBA 16-bit float", Format_RGB, false, PixelType_Float, {16, 16, 16, 16}, 64, dds::D3DFMT_A16B16G16R16F,
     dds::DXGI_FORMAT_R16G16B16A16_FLOAT, false, encodeRgba16f},
    {"BC6H unsigned", Format_BC6, true, PixelType_UnsignedNorm, {0, 0, 0, 0}, 0, 0, dds::DXGI_FORMAT_BC6H_UF16,
     false, encodeBc6h},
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
