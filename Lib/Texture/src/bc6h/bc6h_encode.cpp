// BC6H block encoder.
//
// Everything is measured on half-float bit patterns taken as integers: the format
// interpolates linearly in that space (up to the final 31/64 scaling), and equal steps
// there are nearly equal ratios of the values, so squared error on it is a log-like error
// that neither crushes a bright texel nor ignores the dark ones.
//
// Search: fit the whole block along its principal axis and pick a one-region mode; then
// rank the 32 two-region partitions by a cheap estimate (the spread off each region's
// principal axis plus the index quantisation along it) and fully encode only the best few.
// For a set of endpoints the mode is the one whose rounding and delta clamping cost least
// by an estimate, and only that one is encoded. The winner is refined: least-squares
// endpoints for its indices, then single steps of the stored values.
//
// The search lives in bc6h_encode_kernel.inc, compiled here for AVX2 and for baseline
// x86-64; the CPU picks one at the first block.
#include "bc6h/bc6h.h"
#include "bc6h/bc6h_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace nvtt {
namespace bc6h {

namespace {

constexpr float kMaxHalf = 31743.0f;  // 0x7BFF, 65504
constexpr int kPartitionsTried = 3;
constexpr int kRefinePasses = 1;
constexpr int kNudgeSteps = 2;
// A transformed mode whose deltas would overflow their range by this factor is not tried.
constexpr float kOverflowSkip = 1.5f;

// The block's half values by channel, and by texel (zeros after the third channel).
struct Texels {
  alignas(32) float c[3][16];
  alignas(32) float texel[16][8];
};

// A candidate block: mode, partition, the stored endpoint values as absolute numbers of
// the mode's precision (deltas are taken when packing), indices and error.
struct Encoding {
  int mode = -1;
  int partition = 0;
  int q[4][3] = {};
  uint8_t indices[16] = {};
  float error = 1e30f;
};

// Per-partition constants, partitions side by side: 1.0 where a texel is in region 1, and
// the inverse region sizes.
struct PartitionTables {
  alignas(32) float inRegion1[16][32];
  alignas(32) float invSize0[32];
  alignas(32) float invSize1[32];
  int size1[32];
  PartitionTables() {
    for (int p = 0; p < 32; ++p) {
      size1[p] = 0;
      for (int t = 0; t < 16; ++t) {
        inRegion1[t][p] = float((kPartitions[p] >> t) & 1);
        size1[p] += (kPartitions[p] >> t) & 1;
      }
      invSize0[p] = 1.0f / float(16 - size1[p]);
      invSize1[p] = 1.0f / float(size1[p]);
    }
  }
};
const PartitionTables kTables;

alignas(32) const int kTexelNumber[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
alignas(32) const int kTexelBit[16] = {1 << 0, 1 << 1, 1 << 2,  1 << 3,  1 << 4,  1 << 5,  1 << 6,  1 << 7,
                                       1 << 8, 1 << 9, 1 << 10, 1 << 11, 1 << 12, 1 << 13, 1 << 14, 1 << 15};

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
#define BC6H_HAVE_AVX2_PATH 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif
namespace isa_avx2 {
namespace {
#define KERNEL_LANES 8
#include "bc6h/bc6h_encode_kernel.inc"
#undef KERNEL_LANES
}  // namespace
}  // namespace isa_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace isa_baseline {
namespace {
#define KERNEL_LANES 4
#include "bc6h/bc6h_encode_kernel.inc"
#undef KERNEL_LANES
}  // namespace
}  // namespace isa_baseline

bool HasEncoderPath(EncoderPath path) {
  if (path == EncoderPath::Baseline) return true;
#ifdef BC6H_HAVE_AVX2_PATH
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

void EncodeBlock(EncoderPath path, const float rgb[16][3], uint8_t block[16]) {
#ifdef BC6H_HAVE_AVX2_PATH
  if (path == EncoderPath::Avx2) return isa_avx2::EncodeBlock(rgb, block);
#endif
  isa_baseline::EncodeBlock(rgb, block);
}

void EncodeBlock(const float rgb[16][3], uint8_t block[16]) {
  static const EncoderPath best = HasEncoderPath(EncoderPath::Avx2) ? EncoderPath::Avx2 : EncoderPath::Baseline;
  EncodeBlock(best, rgb, block);
}

}  // namespace bc6h
}  // namespace nvtt
