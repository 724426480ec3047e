// A float array whose first element sits at a chosen cache set. The planes a
// scan reads at one index (directions, colours) would otherwise all start at
// the same offset in a page and fall into the same sets of the first-level
// cache, where more of them than it has ways evict each other.
#pragma once

#include <cstddef>
#include <memory>

namespace nvtt2 {

// Cache lines between the slots of planes read together: 5 keeps eleven
// planes in distinct sets of a 64-set cache.
constexpr int kPlaneSlotStep = 5;

class PlaneBuffer {
 public:
  PlaneBuffer() = default;
  // Room for floats floats, starting slot cache lines (mod a page's 64) into a page.
  PlaneBuffer(size_t floats, int slot);
  float* get() const { return m_data; }

 private:
  std::unique_ptr<float[]> m_storage;
  float* m_data = nullptr;
};

}  // namespace nvtt2
