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
// by an estimate, and only that one is encoded. The best one-region and the best
// two-region encodings are each refined (least-squares endpoints for their indices, then
// single steps of the stored values), and the better of them is kept.
//
// Small images get a thorough search instead: every partition and mode, more refining.
//
// The search lives in bc6h_encode_kernel.inc, compiled once per instruction set by
// bc6h_encode_baseline.cpp, bc6h_encode_avx2.cpp and bc6h_encode_avx512.cpp; the CPU
// picks one at the first block.
#include "bc6h/bc6h.h"
#include "bc6h/bc6h_encode_paths.h"
#include "bc6h/bc6h_format.h"

#include <atomic>

namespace nvtt {
namespace bc6h {

namespace {

constexpr PartitionTables MakePartitionTables() {
  PartitionTables tables{};
  for (int p = 0; p < 32; ++p) {
    tables.size1[p] = 0;
    for (int t = 0; t < 16; ++t) {
      tables.inRegion1[t][p] = float((kPartitions[p] >> t) & 1);
      tables.size1[p] += (kPartitions[p] >> t) & 1;
    }
    tables.invSize0[p] = 1.0f / float(16 - tables.size1[p]);
    tables.invSize1[p] = 1.0f / float(tables.size1[p]);
  }
  return tables;
}

EncoderPath BestPath() {
  if (HasEncoderPath(EncoderPath::Avx512)) return EncoderPath::Avx512;
  if (HasEncoderPath(EncoderPath::Avx2)) return EncoderPath::Avx2;
  return EncoderPath::Baseline;
}

std::atomic<EncoderPath>& ChosenPath() {
  static std::atomic<EncoderPath> path{BestPath()};
  return path;
}

// Images of at most this many blocks get the thorough search: the smallest faces and the
// last mip levels, a small share of any texture's blocks.
constexpr int kThoroughBlocks = 256;

}  // namespace

extern const PartitionTables kPartitionTables = MakePartitionTables();

Search ImageSearch(int width, int height) {
  long blocks = long((width + 3) / 4) * long((height + 3) / 4);
  return blocks <= kThoroughBlocks ? Search::Thorough : Search::Fast;
}

bool HasEncoderPath(EncoderPath path) {
  if (path == EncoderPath::Baseline) return true;
#ifdef BC6H_HAVE_X86_PATHS
  __builtin_cpu_init();
  bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  if (path == EncoderPath::Avx2) return avx2;
  return avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}

void SelectEncoderPath(EncoderPath path) { ChosenPath().store(path, std::memory_order_relaxed); }

void EncodeBlock(EncoderPath path, const float rgb[16][3], uint8_t block[16], Search search) {
#ifdef BC6H_HAVE_X86_PATHS
  if (path == EncoderPath::Avx512) return isa_avx512::EncodeBlock(rgb, block, search);
  if (path == EncoderPath::Avx2) return isa_avx2::EncodeBlock(rgb, block, search);
#endif
  isa_baseline::EncodeBlock(rgb, block, search);
}

void EncodeBlock(const float rgb[16][3], uint8_t block[16], Search search) {
  EncodeBlock(ChosenPath().load(std::memory_order_relaxed), rgb, block, search);
}

}  // namespace bc6h
}  // namespace nvtt
