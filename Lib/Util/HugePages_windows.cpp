// Windows: large pages need a privilege that users do not hold, so there is
// nothing to ask for; the alignment is kept for the same layout as on Linux.
#include "Lib/Util/HugePages.h"

#include <malloc.h>

void AdviseHugePages(void*, std::size_t) {}

void* AllocateHugePageAligned(std::size_t bytes) { return _aligned_malloc(bytes, kHugePageBytes); }

void FreeHugePageAligned(void* p) { _aligned_free(p); }
