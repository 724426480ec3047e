// Raw float textures: interleaved channels, rows one after another, row 0 first.
#pragma once

#include "Lib/Core/exc_util.h"
#include "Lib/Util/tools/pixel_allocator.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tex_util {
// Holds interleaved textures behind an interface and offers three operations on them: reordering
// channels, turning the rows upside down and owning the storage. Swizzle and Flip work through
// RawTexture, so they accept RawTextureContainer or another implementation, and the caller
// allocates the output first. Extents and channel counts are asserted before pixels are touched.
// ValueCount turns a Layout into an element count and refuses products that do not fit, which the
// container relies on when it allocates.
struct Extent {
  Extent(uint32_t w, uint32_t h) : width(w), height(h) {}
  bool operator==(const Extent& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Extent& o) const { return !(*this == o); }
  uint32_t width;
  uint32_t height;
};

// Selectors of the four output channels; see Swizzle.
struct Swizzles { int32_t sel[4]; };

template <class T> class RawTexture;
template <class T>
void Swizzle(const RawTexture<T>& in, RawTexture<T>& out, Swizzles swizzles) {
  LIB_ASSERT(in.GetExtent() == out.GetExtent());
  const uint32_t n = in.GetNumChannels(), m = out.GetNumChannels();
  // Only four selectors exist, and a negative one would read before the pixel.
  LIB_ASSERT(m <= 4);
  for (uint32_t k = 0; k < m; ++k) LIB_ASSERT(swizzles.sel[k] >= 0);
  // A selector past the input's channels becomes a constant: code 4 yields 0 for the first three
  // outputs, code 5 yields 1 for the fourth. With three input channels, {0, 1, 2, 3} copies RGB
  // and sets the last channel to 1.
  for (int k = 0; k < 4; ++k)
    if (swizzles.sel[k] >= static_cast<int64_t>(n)) swizzles.sel[k] = k < 3 ? 4 : 5;
  bool needsTemporary = false;
  // In place, output k is written before output k + 1 is read, so a selector below its own index
  // would pick up an overwritten value. {2, 1, 0} needs the copy because output 2 reads channel 0
  // after output 0 replaced it.
  if (&in == &out)
    for (uint32_t k = 0; k < m; ++k) needsTemporary |= swizzles.sel[k] < static_cast<int32_t>(k);

  const uint64_t pixels = uint64_t(in.GetExtent().width) * in.GetExtent().height;
  const T* src = in.GetData();
  T* dst = out.GetData();
  auto value = [&](const T* pixel, int32_t s) { return s < 4 ? pixel[s] : s == 4 ? T(0) : T(1); };
  T temporary[4];
  for (uint64_t p = 0; p < pixels; ++p) {
    const T* pixel = src + p * n;
    T* target = dst + p * m;
    if (needsTemporary) {
      for (uint32_t k = 0; k < m; ++k) temporary[k] = value(pixel, swizzles.sel[k]);
      for (uint32_t k = 0; k < m; ++k) target[k] = temporary[k];
    } else {
      for (uint32_t k = 0; k < m; ++k) target[k] = value(pixel, swizzles.sel[k]);
    }
  }
}

struct Layout {
  Layout(Extent e, uint32_t c) : extent(e), channels(c) {}
  bool operator==(const Layout& o) const { return extent == o.extent && channels == o.channels; }
  bool operator!=(const Layout& o) const { return !(*this == o); }
  Extent extent;
  uint32_t channels;
};

// Lets callers handle a texture without knowing T; the virtual destructor allows deletion through
// this base.
class IRawTexture {
 public:
  virtual ~IRawTexture() = default;
  virtual Extent GetExtent() const = 0;
  virtual uint32_t GetNumChannels() const = 0;
  virtual void* GetRawData() = 0;
  virtual uint32_t GetComponentType() = 0;
};

template <class T>
class RawTexture : public IRawTexture {
  static_assert(std::is_same<T, float>::value, "only float textures exist");

 public:
  uint32_t GetComponentType() override { return 0; }
  virtual const T* GetData() const = 0;
  virtual T* GetData() = 0;
  Layout GetLayout() const { return Layout(GetExtent(), GetNumChannels()); }
};

// Number of values of a layout; a product that does not fit is refused like
// any other size that cannot be allocated.
inline size_t ValueCount(const Layout& layout) {
  uint64_t pixels = uint64_t(layout.extent.width) * layout.extent.height, values;
  // Two 32-bit sides cannot overflow 64 bits, but multiplying by the channel count can, hence the
  // checked product. The SIZE_MAX test matters where size_t is narrower than 64 bits.
  if (__builtin_mul_overflow(pixels, uint64_t(layout.channels), &values) || values > SIZE_MAX)
    throw std::length_error("texture too large");
  return static_cast<size_t>(values);
}

template <class T>
void Flip(const RawTexture<T>& in, RawTexture<T>& out) {
  LIB_ASSERT(in.GetLayout() == out.GetLayout());
  // Row 0 lands on the last row before that row has been read, so an in-place flip would lose half
  // the picture.
  LIB_ASSERT(&in != &out);
  const size_t rowLength = size_t(in.GetNumChannels()) * in.GetExtent().width;
  const size_t height = in.GetExtent().height;
  // An empty container returns null from GetData, so leave before doing pointer arithmetic on it.
  if (rowLength == 0) return;
  const T* src = in.GetData();
  T* dst = out.GetData();
  for (size_t y = 0; y < height; ++y)
    std::memcpy(dst + (height - 1 - y) * rowLength, src + y * rowLength, rowLength * sizeof(T));
}

template <class T>
class RawTextureContainer : public RawTexture<T> {
 public:
  explicit RawTextureContainer(const Layout& layout) : RawTextureContainer(layout.extent, layout.channels) {}
  RawTextureContainer(const Extent& extent, uint32_t channels)
      : m_extent(extent), m_numChannels(channels), m_data(ValueCount(Layout(extent, channels)), T(0)) {}
  // The source keeps its extent and channel count, but its storage is emptied, so its GetData
  // returns null afterwards.
  RawTextureContainer(RawTextureContainer&& other) noexcept
      : m_extent(other.m_extent), m_numChannels(other.m_numChannels), m_data(std::move(other.m_data)) {
    other.m_data = std::vector<T, PixelAllocator<T>>();
  }
  RawTextureContainer& operator=(RawTextureContainer&& other) noexcept {
    if (this != &other) {
      m_extent = other.m_extent;
      m_numChannels = other.m_numChannels;
      m_data = std::move(other.m_data);
      other.m_data = std::vector<T, PixelAllocator<T>>();
    }
    return *this;
  }
  RawTextureContainer(const RawTextureContainer&) = delete;
  RawTextureContainer& operator=(const RawTextureContainer&) = delete;

  Extent GetExtent() const override { return m_extent; }
  uint32_t GetNumChannels() const override { return m_numChannels; }
  void* GetRawData() override { return GetData(); }
  // Null for an empty texture, whatever pointer the vector itself would report.
  const T* GetData() const override { return m_data.empty() ? nullptr : m_data.data(); }
  T* GetData() override { return m_data.empty() ? nullptr : m_data.data(); }

 private:
  Extent m_extent;
  uint32_t m_numChannels;
  std::vector<T, PixelAllocator<T>> m_data;
};

}  // namespace tex_util
