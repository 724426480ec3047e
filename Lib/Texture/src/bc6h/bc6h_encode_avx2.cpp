// The block encoder for CPUs with AVX2, eight lanes to a vector.
// Only the functions below get the instruction set (the headers' inline functions keep
// the baseline one), and only EncodeBlock calls them once the CPU is known to have it.
#include "bc6h/bc6h_encode_paths.h"

#ifdef BC6H_HAVE_X86_PATHS
#include "bc6h/bc6h_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif

namespace nvtt {
namespace bc6h {
namespace isa_avx2 {
namespace {
#define KERNEL_LANES 8
#include "bc6h/bc6h_encode_kernel.inc"
#undef KERNEL_LANES
}  // namespace

void EncodeBlock(const float rgb[16][3], uint8_t block[16], Search search) { EncodeKernel(rgb, block, search); }

}  // namespace isa_avx2
}  // namespace bc6h
}  // namespace nvtt

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
