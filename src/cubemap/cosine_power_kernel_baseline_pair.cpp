// The filter kernel for baseline x86-64 (SSE2), the pair of cubes (two colour sets).
#define KERNEL_SETS 2
#include "src/cubemap/cosine_power_kernel_baseline.inc"
