// The allocator of raw texture values.
#pragma once

#include "Lib/Util/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace tex_util {

// Large pixel arrays ask for transparent huge pages: faulting a panorama in
// 4 KB at a time costs more than decoding it.
template <class T>
struct PixelAllocator {
  using value_type = T;
  static constexpr size_t kHugePage = kHugePageBytes;

  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T) - kHugePage) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < 8 * kHugePage) return static_cast<T*>(::operator new(bytes));
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = AllocateHugePageAligned(rounded);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < 8 * kHugePage)
      ::operator delete(p);
    else
      FreeHugePageAligned(p);
  }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
  friend bool operator!=(const PixelAllocator&, const PixelAllocator&) { return false; }
};

}  // namespace tex_util
