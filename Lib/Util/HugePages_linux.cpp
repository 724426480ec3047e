// Linux: transparent huge pages, asked for with madvise.
#include "Lib/Util/HugePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void AdviseHugePages(void* p, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = kHugePageBytes;
  if (!p || bytes < 2 * kHugePage) return;
  // A 4 MB buffer at address 3 MB ends at 7 MB, so begin is 4 MB, end is 6 MB and one page is
  // advised.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHugePage - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* AllocateHugePageAligned(std::size_t bytes) {
  void* p = std::aligned_alloc(kHugePageBytes, bytes);
  // A failed allocation passes through, since null returns early there.
  AdviseHugePages(p, bytes);
  return p;
}

void FreeHugePageAligned(void* p) { std::free(p); }
