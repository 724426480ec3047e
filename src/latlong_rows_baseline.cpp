// The lat-long rows (latlong_rows.inc) for baseline x86-64 (SSE2).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Lib/Util/portable_math.h"
#include "src/latlong_rows.h"

namespace latlong_baseline {

#define ROWS_BYTES 16
#include "src/latlong_rows.inc"
#undef ROWS_BYTES

}  // namespace latlong_baseline
