/*
 * Looks up compression options in a constant table whose rows carry the DDS codes, the texel size
 * and the encoder functions. A caller keeps the returned pointer to a static row, sizes its buffer
 * with levelBytes and fills it through encode. Both float formats share one template that differs
 * only in the conversion function, and the whole-level encoder runs the single-range one on
 * several threads.
 */
#include "format_table.h"

#include "bc6h/bc6h.h"
#include "dds_format.h"
#include "half.h"
#include "parallel.h"

namespace nvtt {
namespace {

// R, G, B, A interleaved.
template <typename Texel, Texel (*Convert)(float)>
void encodeTexelsInterleaved(const float* const planes[4], size_t begin, size_t end, uint8_t* out) {
  // out is the start of the level, not of the range: begin 10 starts at component 40, so separate
  // ranges never overlap.
  Texel* texel = reinterpret_cast<Texel*>(out) + begin * 4;
  for (size_t i = begin; i < end; ++i)
    for (int c = 0; c < 4; ++c) *texel++ = Convert(planes[c][i]);
}

// A whole level: ranges of texels in parallel.
template <typename Texel, Texel (*Convert)(float)>
void encodeInterleaved(const float* const planes[4], int width, int height, uint8_t* out) {
  // planes is really a pointer parameter; the local array lets the lambda capture the four plane
  // pointers by value.
  const float* p[4] = {planes[0], planes[1], planes[2], planes[3]};
  parallelForStored(out, size_t(width) * size_t(height), 4 * sizeof(Texel), [=](size_t begin, size_t end) {
    encodeTexelsInterleaved<Texel, Convert>(p, begin, end, out);
  });
}

float asStored(float v) { return v; }

void encodeBc6h(const float* const planes[4], int width, int height, uint8_t* out) {
  // The fourth plane is not passed on, so alpha is dropped.
  bc6h::EncodeImage(planes[0], planes[1], planes[2], width, height, out, threadCount());
}

const FormatEntry kFormats[] = {
    {"RGBA 32-bit float", Format_RGB, false, PixelType_Float, {32, 32, 32, 32}, 128, dds::D3DFMT_A32B32G32R32F,
     dds::DXGI_FORMAT_R32G32B32A32_FLOAT, true, encodeInterleaved<float, asStored>,
     encodeTexelsInterleaved<float, asStored>},
    {"RGBA 16-bit float", Format_RGB, false, PixelType_Float, {16, 16, 16, 16}, 64, dds::D3DFMT_A16B16G16R16F,
     dds::DXGI_FORMAT_R16G16B16A16_FLOAT, false, encodeInterleaved<uint16_t, floatToHalf>,
     encodeTexelsInterleaved<uint16_t, floatToHalf>},
    {"BC6H unsigned", Format_BC6, true, PixelType_UnsignedNorm, {0, 0, 0, 0}, 0, 0, dds::DXGI_FORMAT_BC6H_UF16,
     false, encodeBc6h, nullptr},
};

}  // namespace

uint64_t FormatEntry::levelBytes(int width, int height) const {
  // Partial blocks count as whole ones: 5 x 5 texels take 2 x 2 blocks, 64 bytes.
  if (blockCompressed()) return uint64_t((width + 3) / 4) * uint64_t((height + 3) / 4) * 16;
  return (uint64_t(bitsPerTexel) * uint64_t(width) + 7) / 8 * uint64_t(height);
}

const FormatEntry* findFormat(const CompressionOptions::Private& options) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format != options.format) continue;
    // Such a row matches on format alone, so it would hide later rows of the same format.
    if (entry.anyPixelFormat) return &entry;
    if (entry.pixelType == options.pixelType && entry.bits[0] == options.bits[0] &&
        entry.bits[1] == options.bits[1] && entry.bits[2] == options.bits[2] && entry.bits[3] == options.bits[3])
      return &entry;
  }
  return nullptr;
}

}  // namespace nvtt
