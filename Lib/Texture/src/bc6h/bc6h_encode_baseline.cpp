// The block encoder for any x86-64 (SSE2) or other CPU, four lanes to a vector.
#include "bc6h/bc6h_encode_paths.h"
#include "bc6h/bc6h_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace nvtt {
namespace bc6h {
namespace isa_baseline {
#define KERNEL_LANES 4
#include "bc6h/bc6h_encode_kernel.inc"
#undef KERNEL_LANES
}  // namespace isa_baseline
}  // namespace bc6h
}  // namespace nvtt
