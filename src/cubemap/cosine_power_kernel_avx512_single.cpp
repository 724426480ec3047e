// The filter kernel for AVX-512, one cube.
#define KERNEL_SETS 1
#include "src/cubemap/cosine_power_kernel_avx512.inc"
