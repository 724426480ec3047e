// The filter kernel (cosine_power_kernel.inc) for AVX2 with FMA, one cube.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_lobe.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace nvtt2 {
namespace isa_avx2 {

#define KERNEL_BYTES 32
#define KERNEL_STEP 2
#define KERNEL_SETS 1
#include "src/cubemap/cosine_power_kernel.inc"

}  // namespace isa_avx2
}  // namespace nvtt2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
