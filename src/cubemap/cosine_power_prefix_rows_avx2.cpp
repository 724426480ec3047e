// The prefix filter's row work (cosine_power_prefix_rows.inc) for AVX2.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "src/cubemap/cosine_power_prefix_rows.h"

#define ISA_TARGET "avx2"
#include "Lib/Util/isa_target_begin.h"

namespace nvtt2 {
namespace isa_avx2 {

#define PREFIX_BYTES 32
#include "src/cubemap/cosine_power_prefix_rows.inc"
#undef PREFIX_BYTES

}  // namespace isa_avx2
}  // namespace nvtt2

#include "Lib/Util/isa_target_end.h"
