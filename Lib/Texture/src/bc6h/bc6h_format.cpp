/*
 * Packs and unpacks the fields of a 16-byte BC6H block, and converts between float and half.
 * ReadFields and WriteBlock walk the same run table for a mode, starting right after its mode
 * bits, so a change to a layout moves both together. BlockMode gives the table index that
 * ReadFields needs, and its -1 has to be caught before that call. Texel indices are written here
 * but not read: ReadFields stops after the last field.
 */
#include "bc6h/bc6h_format.h"

#include <cmath>
#include <cstring>

namespace nvtt {
namespace bc6h {

// The order is shared with kLayouts, and BlockMode returns 0 or 1 straight from the low bits, so
// the two 2-bit modes must stay first.
const ModeInfo kModes[kModeCount] = {
    {2, 0x00, 2, true, 10, {5, 5, 5}},    // 1
    {2, 0x01, 2, true, 7, {6, 6, 6}},     // 2
    {5, 0x02, 2, true, 11, {5, 4, 4}},    // 3
    {5, 0x06, 2, true, 11, {4, 5, 4}},    // 4
    {5, 0x0A, 2, true, 11, {4, 4, 5}},    // 5
    {5, 0x0E, 2, true, 9, {5, 5, 5}},     // 6
    {5, 0x12, 2, true, 8, {6, 5, 5}},     // 7
    {5, 0x16, 2, true, 8, {5, 6, 5}},     // 8
    {5, 0x1A, 2, true, 8, {5, 5, 6}},     // 9
    {5, 0x1E, 2, false, 6, {6, 6, 6}},    // 10
    {5, 0x03, 1, false, 10, {10, 10, 10}},  // 11
    {5, 0x07, 1, true, 11, {9, 9, 9}},    // 12
    {5, 0x0B, 1, true, 12, {8, 8, 8}},    // 13
    {5, 0x0F, 1, true, 16, {4, 4, 4}},    // 14
};

namespace {

// One run of a field's bits in the block. The run starts with bit `first` of the field and
// steps towards bit `last`; most runs go upwards, the top bits of the first endpoint in
// modes 13 and 14 are stored from the highest bit down.
struct Run {
  uint8_t field, last, first;
};

// The order follows e * 3 + c, so RX is 3, BZ is 11 and D equals kPartitionField. END is needed
// because unfilled entries of a layout are zero, which would read as a run of RW.
enum : uint8_t { RW, GW, BW, RX, GX, BX, RY, GY, BY, RZ, GZ, BZ, D, END = 255 };

// Modes 2 and 10 have the longest layouts: 24 runs and END.
constexpr int kMaxRuns = 26;

// Written as in the format tables: field[last:first].
const Run kLayouts[kModeCount][kMaxRuns] = {
    // 1
    {{GY, 4, 4}, {BY, 4, 4}, {BZ, 4, 4}, {RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 4, 0}, {GZ, 4, 4},
     {GY, 3, 0}, {GX, 4, 0}, {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0}, {BZ, 1, 1}, {BY, 3, 0}, {RY, 4, 0},
     {BZ, 2, 2}, {RZ, 4, 0}, {BZ, 3, 3}, {D, 4, 0}, {END, 0, 0}},
    // 2
    {{GY, 5, 5}, {GZ, 4, 4}, {GZ, 5, 5}, {RW, 6, 0}, {BZ, 0, 0}, {BZ, 1, 1}, {BY, 4, 4}, {GW, 6, 0},
     {BY, 5, 5}, {BZ, 2, 2}, {GY, 4, 4}, {BW, 6, 0}, {BZ, 3, 3}, {BZ, 5, 5}, {BZ, 4, 4}, {RX, 5, 0},
     {GY, 3, 0}, {GX, 5, 0}, {GZ, 3, 0}, {BX, 5, 0}, {BY, 3, 0}, {RY, 5, 0}, {RZ, 5, 0}, {D, 4, 0},
     {END, 0, 0}},
    // 3
    {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 4, 0}, {RW, 10, 10}, {GY, 3, 0}, {GX, 3, 0}, {GW, 10, 10},
     {BZ, 0, 0}, {GZ, 3, 0}, {BX, 3, 0}, {BW, 10, 10}, {BZ, 1, 1}, {BY, 3, 0}, {RY, 4, 0}, {BZ, 2, 2},
     {RZ, 4, 0}, {BZ, 3, 3}, {D, 4, 0}, {END, 0, 0}},
    // 4
    {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 3, 0}, {RW, 10, 10}, {GZ, 4, 4}, {GY, 3, 0}, {GX, 4, 0},
     {GW, 10, 10}, {GZ, 3, 0}, {BX, 3, 0}, {BW, 10, 10}, {BZ, 1, 1}, {BY, 3, 0}, {RY, 3, 0}, {BZ, 0, 0},
     {BZ, 2, 2}, {RZ, 3, 0}, {GY, 4, 4}, {BZ, 3, 3}, {D, 4, 0}, {END, 0, 0}},
    // 5
    {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 3, 0}, {RW, 10, 10}, {BY, 4, 4}, {GY, 3, 0}, {GX, 3, 0},
     {GW, 10, 10}, {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0}, {BW, 10, 10}, {BY, 3, 0}, {RY, 3, 0}, {BZ, 1, 1},
     {BZ, 2, 2}, {RZ, 3, 0}, {BZ, 4, 4}, {BZ, 3, 3}, {D, 4, 0}, {END, 0, 0}},
    // 6
    {{RW, 8, 0}, {BY, 4, 4}, {GW, 8, 0}, {GY, 4, 4}, {BW, 8, 0}, {BZ, 4, 4}, {RX, 4, 0}, {GZ, 4, 4},
     {GY, 3, 0}, {GX, 4, 0}, {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0}, {BZ, 1, 1}, {BY, 3, 0}, {RY, 4, 0},
     {BZ, 2, 2}, {RZ, 4, 0}, {BZ, 3, 3}, {D, 4, 0}, {END, 0, 0}},
    // 7
    {{RW, 7, 0}, {GZ, 4, 4}, {BY, 4, 4}, {GW, 7, 0}, {BZ, 2, 2}, {GY, 4, 4}, {BW, 7, 0}, {BZ, 3, 3},
     {BZ, 4, 4}, {RX, 5, 0}, {GY, 3, 0}, {GX, 4, 0}, {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0}, {BZ, 1, 1},
     {BY, 3, 0}, {RY, 5, 0}, {RZ, 5, 0}, {D, 4, 0}, {END, 0, 0}},
    // 8
    {{RW, 7, 0}, {BZ, 0, 0}, {BY, 4, 4}, {GW, 7, 0}, {GY, 5, 5}, {GY, 4, 4}, {BW, 7, 0}, {GZ, 5, 5},
     {BZ, 4, 4}, {RX, 4, 0}, {GZ, 4, 4}, {GY, 3, 0}, {GX, 5, 0}, {GZ, 3, 0}, {BX, 4, 0}, {BZ, 1, 1},
     {BY, 3, 0}, {RY, 4, 0}, {BZ, 2, 2}, {RZ, 4, 0}, {BZ, 3, 3}, {D, 4, 0}, {END, 0, 0}},
    // 9
    {{RW, 7, 0}, {BZ, 1, 1}, {BY, 4, 4}, {GW, 7, 0}, {BY, 5, 5}, {GY, 4, 4}, {BW, 7, 0}, {BZ, 5, 5},
     {BZ, 4, 4}, {RX, 4, 0}, {GZ, 4, 4}, {GY, 3, 0}, {GX, 4, 0}, {BZ, 0, 0}, {GZ, 3, 0}, {BX, 5, 0},
     {BY, 3, 0}, {RY, 4, 0}, {BZ, 2, 2}, {RZ, 4, 0}, {BZ, 3, 3}, {D, 4, 0}, {END, 0, 0}},
    // 10
    {{RW, 5, 0}, {GZ, 4, 4}, {BZ, 0, 0}, {BZ, 1, 1}, {BY, 4, 4}, {GW, 5, 0}, {GY, 5, 5}, {BY, 5, 5},
     {BZ, 2, 2}, {GY, 4, 4}, {BW, 5, 0}, {GZ, 5, 5}, {BZ, 3, 3}, {BZ, 5, 5}, {BZ, 4, 4}, {RX, 5, 0},
     {GY, 3, 0}, {GX, 5, 0}, {GZ, 3, 0}, {BX, 5, 0}, {BY, 3, 0}, {RY, 5, 0}, {RZ, 5, 0}, {D, 4, 0},
     {END, 0, 0}},
    // 11
    {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 9, 0}, {GX, 9, 0}, {BX, 9, 0}, {END, 0, 0}},
    // 12
    {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 8, 0}, {RW, 10, 10}, {GX, 8, 0}, {GW, 10, 10}, {BX, 8, 0},
     {BW, 10, 10}, {END, 0, 0}},
    // 13
    {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 7, 0}, {RW, 10, 11}, {GX, 7, 0}, {GW, 10, 11}, {BX, 7, 0},
     {BW, 10, 11}, {END, 0, 0}},
    // 14
    {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 3, 0}, {RW, 10, 15}, {GX, 3, 0}, {GW, 10, 15}, {BX, 3, 0},
     {BW, 10, 15}, {END, 0, 0}},
};

// Bit 0 is the lowest bit of byte 0; position 13 is bit 5 of byte 1.
inline int GetBit(const uint8_t block[16], int pos) { return (block[pos >> 3] >> (pos & 7)) & 1; }

}  // namespace

// Low bits 0 and 1 are complete modes; 2 and 3 mean that three more bits belong to the mode. 0x0E
// gives index 5, while 0x13, 0x17, 0x1B and 0x1F match no entry and give -1.
int BlockMode(const uint8_t block[16]) {
  int low = block[0] & 3;
  if (low < 2) return low;
  int value = block[0] & 0x1F;
  for (int m = 2; m < kModeCount; ++m)
    if (kModes[m].modeValue == value) return m;
  return -1;
}

// Values come back as stored: deltas of transformed modes are not sign-extended here.
void ReadFields(int mode, const uint8_t block[16], int fields[kFieldCount]) {
  // Bits are ORed in below, and a field may be spread over several runs, so all must start at 0.
  for (int f = 0; f < kFieldCount; ++f) fields[f] = 0;
  int pos = kModes[mode].modeBits;
  for (const Run* run = kLayouts[mode]; run->field != END; ++run) {
    int step = run->last >= run->first ? 1 : -1;
    // The end test follows the read, so a single-bit run reads once and both directions work: {RW,
    // 10, 15} fills bits 15, 14 and so on down to 10.
    for (int bit = run->first;; bit += step) {
      fields[run->field] |= GetBit(block, pos++) << bit;
      if (bit == run->last) break;
    }
  }
}

namespace {

// Collects bits from bit 0 of the block upwards.
struct BitWriter {
  uint64_t word[2] = {0, 0};
  int pos = 0;
  void Put(uint32_t value, int count) {
    // The mask drops field bits that belong to other runs, and the sign bits of a negative delta:
    // -1 in 5 bits becomes 0x1F.
    uint64_t v = value & ((uint64_t(1) << count) - 1);
    if (pos < 64) {
      word[0] |= v << pos;
      // A value may straddle the words: 5 bits at position 62 leave 2 in the first and 3 in the
      // second.
      if (pos + count > 64) word[1] |= v >> (64 - pos);
    } else {
      word[1] |= v << (pos - 64);
    }
    pos += count;
  }
};

}  // namespace

// The parts fill exactly 128 bits: 82 before the indices and 46 of indices with two regions, 65
// and 63 with one.
void WriteBlock(int mode, const int fields[kFieldCount], const uint8_t indices[16], uint8_t block[16]) {
  const ModeInfo& info = kModes[mode];
  BitWriter out;
  out.Put(info.modeValue, info.modeBits);
  for (const Run* run = kLayouts[mode]; run->field != END; ++run) {
    uint32_t value = uint32_t(fields[run->field]);
    if (run->last >= run->first) {
      out.Put(value >> run->first, run->last - run->first + 1);
    } else {
      for (int bit = run->first; bit >= run->last; --bit) out.Put(value >> bit, 1);
    }
  }
  int indexBits = info.regions == 2 ? 3 : 4;
  int anchor = info.regions == 2 ? kAnchors[fields[kPartitionField]] : 0;
  // An anchor's top bit is implied to be 0 and not stored. A 3-bit index of 5 there would lose it
  // and become 1.
  for (int t = 0; t < 16; ++t)
    out.Put(indices[t], (t == 0 || (info.regions == 2 && t == anchor)) ? indexBits - 1 : indexBits);
  // Shifting the bytes out keeps the block the same on hosts of either byte order.
  for (int i = 0; i < 16; ++i) block[i] = uint8_t(out.word[i / 8] >> (8 * (i % 8)));
}

// 0xCCCC puts the right two columns in region 1. Bit 0 is clear in every entry, which keeps texel
// 0 in region 0 as its anchor.
const uint16_t kPartitions[32] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80,
    0xE800, 0xFFE8, 0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310,
    0x3100, 0x8CCE, 0x088C, 0x3110, 0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C,
};

const uint8_t kAnchors[32] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 2,  8,  2,  2,  8,  8,  15, 2,  8,  2,  2,  8,  8,  2,  2,
};

// Weights i and 7 - i add up to 64 (i and 15 - i below), so swapping the endpoints and mirroring
// the indices keeps the interpolated values.
const int kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
const int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

uint16_t FloatToHalf(float f) {
  if (!(f > 0.0f)) return 0;  // negatives, zeros and NaN
  if (f >= 65504.0f) return 0x7BFF;
  // Rounding up to 1024 gives 0x0400, which is the smallest normal half, so the boundary needs no
  // extra case.
  if (f < 6.103515625e-05f) return uint16_t(std::nearbyint(f * 16777216.0f));  // subnormal: f / 2^-24
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  // The range checks above keep the rebased exponent within 1..30.
  uint32_t exponent = (bits >> 23) - 127 + 15;
  uint32_t mantissa = bits & 0x7FFFFF;
  uint32_t half = (exponent << 10) | (mantissa >> 13);
  uint32_t rest = mantissa & 0x1FFF;
  // 0x1000 is exactly half a step: 0x3C00 stays, 0x3C01 goes up to 0x3C02.
  if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;  // a carry moves into the exponent
  return uint16_t(half);
}

float HalfToFloat(uint16_t h) {
  uint32_t exponent = (h >> 10) & 0x1F;
  uint32_t mantissa = h & 0x3FF;
  uint32_t sign = uint32_t(h >> 15) << 31;
  uint32_t bits;
  if (exponent == 0) {
    // The multiplication normalises the subnormal without a loop, and it is exact.
    float f = float(mantissa) * 5.9604644775390625e-08f;  // 2^-24
    std::memcpy(&bits, &f, 4);
    bits |= sign;
  } else if (exponent == 31) {
    bits = sign | 0x7F800000 | (mantissa << 13);
  } else {
    bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
  }
  float out;
  std::memcpy(&out, &bits, 4);
  return out;
}

}  // namespace bc6h
}  // namespace nvtt
