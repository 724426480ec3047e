// The block encoder for CPUs with AVX-512, sixteen lanes to a vector; EncodeBlock calls it
// once the CPU is known to have the instruction set.
#include "bc6h/bc6h_encode_paths.h"

#ifdef BC6H_HAVE_X86_PATHS
#include "bc6h/bc6h_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <immintrin.h>

namespace nvtt {
namespace bc6h {
namespace isa_avx512 {
#define KERNEL_LANES 16
#define KERNEL_TARGET "avx512f,avx512vl,avx512dq,avx512bw,popcnt"
#include "bc6h/bc6h_encode_kernel.inc"
#undef KERNEL_TARGET
#undef KERNEL_LANES
}  // namespace isa_avx512
}  // namespace bc6h
}  // namespace nvtt
#endif
