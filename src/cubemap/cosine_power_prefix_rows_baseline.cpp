// The prefix filter's row work (cosine_power_prefix_rows.inc) for baseline x86-64 (SSE2).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "src/cubemap/cosine_power_prefix_rows.h"

namespace nvtt2 {
namespace isa_baseline {

#define PREFIX_BYTES 16
#include "src/cubemap/cosine_power_prefix_rows.inc"
#undef PREFIX_BYTES

}  // namespace isa_baseline
}  // namespace nvtt2
