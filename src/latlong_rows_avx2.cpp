// The lat-long rows (latlong_rows.inc) for AVX2.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Lib/Util/portable_math.h"
#include "src/latlong_rows.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace latlong_avx2 {

#define ROWS_BYTES 32
#include "src/latlong_rows.inc"
#undef ROWS_BYTES

}  // namespace latlong_avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
