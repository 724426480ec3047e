// The filter kernel for baseline x86-64 (SSE2), one cube.
#define KERNEL_SETS 1
#include "src/cubemap/cosine_power_kernel_baseline.inc"
