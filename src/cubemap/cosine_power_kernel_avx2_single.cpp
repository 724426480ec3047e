// The filter kernel for AVX2 with FMA, one cube.
#define KERNEL_SETS 1
#include "src/cubemap/cosine_power_kernel_avx2.inc"
