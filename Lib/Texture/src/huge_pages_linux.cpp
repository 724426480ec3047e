// Linux: transparent huge pages, asked for with madvise.
#include "huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace nvtt {

void adviseHugePages(void* p, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  // From two huge pages up, at least one whole aligned page lies inside the buffer wherever it
  // starts.
  if (!p || bytes < 2 * kHugePage) return;
  // Rounding inwards keeps the advice off neighbouring memory.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHugePage - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace nvtt
