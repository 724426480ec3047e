// The filter kernel for AVX2 with FMA, the pair of cubes (two colour sets).
#define KERNEL_SETS 2
#include "src/cubemap/cosine_power_kernel_avx2.inc"
