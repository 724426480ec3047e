// IEEE 754 binary16 <-> binary32 conversion.
//
// halfToFloat is exact for every half (subnormals, infinities, NaN payloads).
// floatToHalf rounds to nearest, ties to even. Finite floats beyond the half
// range saturate to +-65504 instead of becoming infinite: a very bright sun
// texel stays a usable (if clipped) value for filtering and blending, where an
// infinity would spread through every average it enters. Infinities stay
// infinite and NaN stays NaN (quiet, sign and top payload bits kept).
#pragma once

#include <cstdint>
#include <cstring>

namespace nvtt {

inline float halfToFloat(uint16_t h) {
  const uint32_t sign = uint32_t(h & 0x8000) << 16;
  const uint32_t exponent = (h >> 10) & 0x1F;
  uint32_t mantissa = h & 0x3FF;
  uint32_t bits;
  if (exponent == 0x1F) {
    bits = sign | 0x7F800000 | (mantissa << 13);
  } else if (exponent != 0) {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    bits = sign;
  } else {
    // Subnormal: normalise; value = mantissa * 2^-24.
    int e = 113;  // biased float exponent of 2^-14
    while ((mantissa & 0x400) == 0) {
      mantissa <<= 1;
      --e;
    }
    bits = sign | (uint32_t(e) << 23) | ((mantissa & 0x3FF) << 13);
  }
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

inline uint16_t floatToHalf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
  const uint32_t absBits = bits & 0x7FFFFFFF;
  if (absBits >= 0x7F800000) {
    if (absBits == 0x7F800000) return sign | 0x7C00;
    return sign | 0x7E00 | uint16_t((absBits >> 13) & 0x3FF);
  }
  if (absBits >= 0x477FF000) return sign | 0x7BFF;  // rounds to 65520 or more: saturate
  if (absBits >= 0x38800000) {
    // Normal half: rebias the exponent, round the 13 dropped bits to even.
    uint32_t v = absBits - (112u << 23);
    const uint32_t rest = v & 0x1FFF;
    v >>= 13;
    if (rest > 0x1000 || (rest == 0x1000 && (v & 1))) ++v;
    return sign | uint16_t(v);
  }
  if (absBits < 0x33000000) return sign;  // below half the smallest subnormal: zero
  // Subnormal half: value / 2^-24, rounded to even (may round up to the smallest normal).
  const uint32_t exponent = absBits >> 23;
  const uint32_t mantissa = (absBits & 0x7FFFFF) | 0x800000;
  const uint32_t shift = 126 - exponent;  // 14..24
  uint32_t v = mantissa >> shift;
  const uint32_t rest = mantissa & ((1u << shift) - 1);
  const uint32_t halfway = 1u << (shift - 1);
  if (rest > halfway || (rest == halfway && (v & 1))) ++v;
  return sign | uint16_t(v);
}

}  // namespace nvtt
