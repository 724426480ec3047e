// The lat-long rows (latlong_rows.inc) for AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Lib/Util/portable_math.h"
#include "src/latlong_rows.h"

#define ISA_TARGET "avx2"
#include "Lib/Util/isa_target_begin.h"

namespace latlong_avx2 {

#define ROWS_BYTES 32
#include "src/latlong_rows.inc"
#undef ROWS_BYTES

}  // namespace latlong_avx2

#include "Lib/Util/isa_target_end.h"
