// Large buffers in 2 MB pages where the kernel grants them (transparent huge
// pages on request). A fresh 64 MB face otherwise costs 16384 faults on first
// touch and as many pages to free, and scans across many such buffers miss
// the TLB on every row.
#pragma once

#include <cstddef>

// Asks for huge pages over the 2 MB-aligned part of bytes at p; call before
// the memory is first touched. Advice only: buffers under 4 MB, kernels
// without the feature and refusals are all left as they are.
void AdviseHugePages(void* p, std::size_t bytes);

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// bytes (a multiple of kHugePageBytes) at a kHugePageBytes boundary, asking for
// huge pages; null when the allocation fails. Freed by FreeHugePageAligned.
void* AllocateHugePageAligned(std::size_t bytes);
void FreeHugePageAligned(void* p);
