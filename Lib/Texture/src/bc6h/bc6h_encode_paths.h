// What the per-instruction-set copies of the block encoder share: their entry points and
// the partition tables, built once outside them (a static constructor compiled for a wide
// instruction set would run before anyone asked whether the CPU has it).
#pragma once

#include "bc6h/bc6h.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define BC6H_HAVE_X86_PATHS 1
#endif

namespace nvtt {
namespace bc6h {

// Per-partition constants, partitions side by side: 1.0 where a texel is in region 1, and
// the inverse region sizes.
struct PartitionTables {
  alignas(64) float inRegion1[16][32];
  alignas(64) float invSize0[32];
  alignas(64) float invSize1[32];
  int size1[32];
};
extern const PartitionTables kPartitionTables;

namespace isa_baseline {
void EncodeBlock(const float rgb[16][3], uint8_t block[16], Search search);
}
#ifdef BC6H_HAVE_X86_PATHS
namespace isa_avx2 {
void EncodeBlock(const float rgb[16][3], uint8_t block[16], Search search);
}
namespace isa_avx512 {
void EncodeBlock(const float rgb[16][3], uint8_t block[16], Search search);
}
#endif

}  // namespace bc6h
}  // namespace nvtt
