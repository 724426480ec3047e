// The prefix filter's row work (cosine_power_prefix_rows.inc) for AVX2.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "src/cubemap/cosine_power_prefix_rows.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace nvtt2 {
namespace isa_avx2 {

#define PREFIX_BYTES 32
#include "src/cubemap/cosine_power_prefix_rows.inc"
#undef PREFIX_BYTES

}  // namespace isa_avx2
}  // namespace nvtt2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
