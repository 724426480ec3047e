// The BC6H block layout shared by the encoder and the decoder: the mode table, the bit
// layout of each mode's endpoint fields, the two-region partitions with their anchor
// texels, the interpolation weights and the unquantisation rules of the unsigned format.
// Source: the public BC6H format description (Direct3D 11 "BC6H Format" documentation).
#pragma once

#include <cstdint>

namespace nvtt {
namespace bc6h {

// Mode numbers 1..14 are stored at index 0..13.
struct ModeInfo {
  uint8_t modeBits;   // 2 or 5 bits of mode at the start of the block
  uint8_t modeValue;  // their value, bit 0 first
  uint8_t regions;    // 1 or 2
  bool transformed;   // endpoints other than the first are signed deltas from it
  uint8_t endpointBits;
  uint8_t deltaBits[3];  // stored width of the other endpoints, per channel
};
constexpr int kModeCount = 14;
extern const ModeInfo kModes[kModeCount];

// Endpoint fields: endpoint e (0..3 for w, x, y, z; region 0 is w-x, region 1 y-z) and
// channel c give field e * 3 + c; the partition number is field 12.
constexpr int kPartitionField = 12;
constexpr int kFieldCount = 13;

// Index of the mode (0..13) a block uses, or -1 for the reserved mode values.
int BlockMode(const uint8_t block[16]);

// Reads the stored endpoint fields of a block in mode `mode` (index 0..13); fields the
// mode does not use are 0.
void ReadFields(int mode, const uint8_t block[16], int fields[kFieldCount]);
// Writes a whole block: mode bits, fields (each already within its stored width) and
// the indices (anchor indices must have their top bit clear).
void WriteBlock(int mode, const int fields[kFieldCount], const uint8_t indices[16], uint8_t block[16]);

// Texel i is in region 1 of partition p when bit i of kPartitions[p] is set.
extern const uint16_t kPartitions[32];
// The anchor texel of region 1 (region 0's anchor is texel 0).
extern const uint8_t kAnchors[32];

extern const int kWeights3[8];
extern const int kWeights4[16];

// Endpoint value of `bits` bits to the 16-bit interpolation range.
inline int Unquantize(int q, int bits) {
  if (bits >= 15) return q;
  if (q == 0) return 0;
  if (q == (1 << bits) - 1) return 0xFFFF;
  return ((q << 16) + 0x8000) >> bits;
}

inline int Interpolate(int a, int b, int weight) { return (a * (64 - weight) + b * weight + 32) >> 6; }

// Interpolated value to the half-float bit pattern (at most 0x7BFF).
inline int FinishUnquantize(int v) { return (v * 31) >> 6; }

// Float to an unsigned half bit pattern, rounding to nearest even; negatives and NaN give
// 0, values above 65504 give 65504.
uint16_t FloatToHalf(float f);
float HalfToFloat(uint16_t h);

}  // namespace bc6h
}  // namespace nvtt
