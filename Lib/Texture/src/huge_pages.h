// Large image buffers in 2 MB pages where the kernel grants them: a 2048 float
// face is 64 MB, 16384 faults on first touch and as many pages to free.
#pragma once

#include <cstddef>

namespace nvtt {

// Asks for huge pages over the 2 MB-aligned part of bytes at p, before the
// memory is first touched. Advice only: small buffers and refusals are left alone.
void adviseHugePages(void* p, size_t bytes);

}  // namespace nvtt
