/*
 * Over-allocates a float array, then starts its data at a chosen cache line of a page.
 */
#include "src/cubemap/plane_buffer.h"

#include <cstdint>

#include "Lib/Util/HugePages.h"

namespace nvtt2 {

namespace {
constexpr size_t kPageFloats = 4096 / sizeof(float);
constexpr size_t kLineFloats = 64 / sizeof(float);
}  // namespace

PlaneBuffer::PlaneBuffer(size_t floats, int slot) : m_storage(new float[floats + 2 * kPageFloats]) {
  AdviseHugePages(m_storage.get(), (floats + 2 * kPageFloats) * sizeof(float));
  const uintptr_t page = (reinterpret_cast<uintptr_t>(m_storage.get()) + 4095) & ~uintptr_t(4095);
  // Slot 5 starts 80 floats into the page; slot 64 wraps to 0.
  m_data = reinterpret_cast<float*>(page) + (size_t(slot) * kLineFloats) % kPageFloats;
}

}  // namespace nvtt2
