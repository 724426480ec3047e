// The filter kernel for AVX-512, the pair of cubes (two colour sets).
#define KERNEL_SETS 2
#include "src/cubemap/cosine_power_kernel_avx512.inc"
