// The filter kernel (cosine_power_kernel.inc) for baseline x86-64 (SSE2), the pair of cubes (two colour sets).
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
#include "src/cubemap/exact_multiply_add.h"

namespace nvtt2 {
namespace isa_baseline {

#define KERNEL_BYTES 16
#define KERNEL_STEP 1
#define KERNEL_SETS 2
#include "src/cubemap/cosine_power_kernel.inc"

}  // namespace isa_baseline
}  // namespace nvtt2
