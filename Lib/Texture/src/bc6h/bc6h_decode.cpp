/*
 * Decodes one 16-byte block. The mode selects the field layout, the fields become unquantised
 * endpoint pairs, and each texel's index then blends the pair of its region. DecodeBlock only
 * converts the resulting half patterns to float.
 */
#include "bc6h/bc6h.h"
#include "bc6h/bc6h_format.h"

namespace nvtt {
namespace bc6h {

namespace {

int SignExtend(int v, int bits) {
  int sign = 1 << (bits - 1);
  // With 5 bits, 31 gives 15 - 16 = -1 and 15 stays 15.
  return (v & (sign - 1)) - (v & sign);
}

}  // namespace

void DecodeBlockHalf(const uint8_t block[16], uint16_t half[16][3]) {
  int mode = BlockMode(block);
  if (mode < 0) {
    for (int t = 0; t < 16; ++t) half[t][0] = half[t][1] = half[t][2] = 0;
    return;
  }
  const ModeInfo& info = kModes[mode];
  int fields[kFieldCount];
  ReadFields(mode, block, fields);

  // The unsigned format sign-extends only the deltas of the transformed modes; the deltas
  // wrap around the endpoint precision.
  int endpoints = info.regions * 2;
  int mask = (1 << info.endpointBits) - 1;
  int unq[4][3];
  for (int c = 0; c < 3; ++c) {
    int base = fields[c];
    unq[0][c] = Unquantize(base, info.endpointBits);
    for (int e = 1; e < endpoints; ++e) {
      int v = fields[e * 3 + c];
      // Each delta is relative to endpoint 0, not to the one before. At 10 bits, base 1020 plus
      // delta 8 wraps to 4.
      if (info.transformed) v = (base + SignExtend(v, info.deltaBits[c])) & mask;
      unq[e][c] = Unquantize(v, info.endpointBits);
    }
  }

  // The indices fill the block's tail: 82 + 16 * 3 - 2 = 128 bits for two regions, 65 + 16 * 4 - 1
  // = 128 for one.
  int pos = info.regions == 2 ? 82 : 65;
  int indexBits = info.regions == 2 ? 3 : 4;
  const int* weights = info.regions == 2 ? kWeights3 : kWeights4;
  int partition = info.regions == 2 ? kPartitions[fields[kPartitionField]] : 0;
  int anchor = info.regions == 2 ? kAnchors[fields[kPartitionField]] : 0;
  for (int t = 0; t < 16; ++t) {
    // An anchor texel's top index bit is not stored and counts as 0; reading it anyway would shift
    // every later index.
    int bits = (t == 0 || (info.regions == 2 && t == anchor)) ? indexBits - 1 : indexBits;
    int index = 0;
    for (int i = 0; i < bits; ++i, ++pos) index |= ((block[pos >> 3] >> (pos & 7)) & 1) << i;
    int region = (partition >> t) & 1;
    for (int c = 0; c < 3; ++c)
      half[t][c] = uint16_t(FinishUnquantize(Interpolate(unq[2 * region][c], unq[2 * region + 1][c], weights[index])));
  }
}

void DecodeBlock(const uint8_t block[16], float rgb[16][3]) {
  uint16_t half[16][3];
  DecodeBlockHalf(block, half);
  for (int t = 0; t < 16; ++t)
    for (int c = 0; c < 3; ++c) rgb[t][c] = HalfToFloat(half[t][c]);
}

}  // namespace bc6h
}  // namespace nvtt
