// The prefix filter's row work (cosine_power_prefix_rows.inc) for AVX-512.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "src/cubemap/cosine_power_prefix_rows.h"

#define ISA_TARGET "avx512f,avx512dq,avx512bw,avx512vl"
#include "Lib/Util/isa_target_begin.h"

namespace nvtt2 {
namespace isa_avx512 {

#define PREFIX_BYTES 64
#include "src/cubemap/cosine_power_prefix_rows.inc"
#undef PREFIX_BYTES

}  // namespace isa_avx512
}  // namespace nvtt2

#include "Lib/Util/isa_target_end.h"
