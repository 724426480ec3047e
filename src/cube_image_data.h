// The six faces of the input sky, handed from the input step to the DDS writers.
#pragma once

#include <array>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Lib/Util/HugePages.h"

// An allocator whose vectors leave new elements of a plain type unset: every
// texel of a face is written before it is read, and zeroing 64 MB faces first
// would touch every page once more, on one thread. Its buffers ask for huge
// pages.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* p = std::allocator<T>::allocate(n);
    AdviseHugePages(p, n * sizeof(T));
    return p;
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using FaceTexels = std::vector<float, UninitializedAllocator<float>>;

// Face order everywhere: x_pos, x_neg, y_pos, y_neg, z_pos, z_neg.
inline constexpr std::array<const char*, 6> kFaceNames = {"x_pos", "x_neg", "y_pos", "y_neg", "z_pos", "z_neg"};

struct CubeImageData {
  // Each face: edgeLen x edgeLen texels of R, G, B, A floats, row 0 first.
  std::array<FaceTexels, 6> faces;
  int edgeLen = -1;  // -1 until the first face is set
};
