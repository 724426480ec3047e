// Sizes of the levels of a DDS surface: each level halves the one before
// (rounding down, at least 1); uncompressed rows are whole bytes without
// padding, BC blocks cover 4 x 4 texels. All sums are checked 64-bit.
#pragma once

#include <cstdint>

namespace nvtt {
namespace dds {

inline uint32_t halved(uint32_t extent, uint32_t times) {
  const uint32_t v = times >= 32 ? 0 : extent >> times;
  return v ? v : 1;
}

// Bits per texel of the loader's input formats (0..3), 0 when unknown.
inline uint32_t texelBits(int inputFormat, uint32_t rgbBitCount) {
  switch (inputFormat) {
    case 0: return rgbBitCount;
    case 1: return 64;
    case 2: return 128;
    case 3: return 32;
    default: return 0;
  }
}

class LevelLayout {
 public:
  static constexpr uint32_t kBlock16 = 0xFFFFFFFF;  // 16-byte 4 x 4 blocks instead of texel bits

  LevelLayout(uint32_t bitsOrBlock, uint32_t width, uint32_t height, uint32_t depth)
      : m_bits(bitsOrBlock), m_width(width), m_height(height), m_depth(depth) {}

  void extent(uint32_t mip, uint32_t& w, uint32_t& h, uint32_t& d) const {
    w = halved(m_width, mip);
    h = halved(m_height, mip);
    d = halved(m_depth, mip);
  }

  // Bytes of level mip; 0 when they do not fit in 64 bits.
  uint64_t levelBytes(uint32_t mip) const {
    uint32_t w, h, d;
    extent(mip, w, h, d);
    uint64_t row, rows, bytes;
    if (m_bits == kBlock16) {
      row = (uint64_t(w) + 3) / 4 * 16;
      rows = (uint64_t(h) + 3) / 4;
    } else {
      row = (uint64_t(m_bits) * w + 7) / 8;
      rows = h;
    }
    if (__builtin_mul_overflow(row, rows, &bytes) || __builtin_mul_overflow(bytes, uint64_t(d), &bytes)) return 0;
    return bytes;
  }

  // Sum of levels 0 .. count-1; false on overflow or a zero-sized level.
  bool chainBytes(uint32_t count, uint64_t& sum) const {
    sum = 0;
    uint32_t mip = 0;
    for (; mip < count; ++mip) {
      const uint64_t bytes = levelBytes(mip);
      if (bytes == 0 || __builtin_add_overflow(sum, bytes, &sum)) return false;
      uint32_t w, h, d;
      extent(mip, w, h, d);
      if (w == 1 && h == 1 && d == 1) break;
    }
    if (mip + 1 < count) {  // the rest of the chain repeats the 1 x 1 x 1 level
      uint64_t rest;
      if (__builtin_mul_overflow(levelBytes(mip), uint64_t(count - mip - 1), &rest) ||
          __builtin_add_overflow(sum, rest, &sum))
        return false;
    }
    return true;
  }

 private:
  uint32_t m_bits, m_width, m_height, m_depth;
};

}  // namespace dds
}  // namespace nvtt
