// The float Surface: four planes behind a plainly counted, copy-on-write body.
#include <nvtt/nvtt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "half.h"
#include "huge_pages.h"
#include "parallel.h"

namespace nvtt {

namespace {

// Four planes of n floats, left unset, in huge pages where the kernel grants them.
std::unique_ptr<float[]> newPlanes(size_t n) {
  // One block holds all four planes back to back, which lets flipX and flipY walk them as one run
  // of rows. Whoever asks for planes must write every float before anything reads them.
  std::unique_ptr<float[]> planes(new float[4 * n]);
  adviseHugePages(planes.get(), 4 * n * sizeof(float));
  return planes;
}

}  // namespace

// The body that one or more surfaces share. refCount is the number of surfaces pointing here, and
// whoever takes it to 0 deletes the body. It is a plain int, so surfaces sharing a body must not
// be copied, detached or destroyed on several threads at once.
struct Surface::Private {
  int refCount = 1;
  int width = 0, height = 0, depth = 0;
  // Floats per plane, width * height * depth. Texel (x, y, z) of channel c is at c * planeSize +
  // (z * height + y) * width + x: in an 8 x 4 x 2 image planeSize is 64 and channel 2 starts at
  // float 128.
  size_t planeSize = 0;
  // Four planes of planeSize floats, left unset on allocation: the large ones
  // are filled on many threads, which also spreads the first-touch page faults.
  std::unique_ptr<float[]> data;

  Private() = default;
  // refCount is left out of the initialisers on purpose: the copy starts at its default of 1, not
  // at the count of the shared body.
  Private(const Private& other)
      : width(other.width), height(other.height), depth(other.depth), planeSize(other.planeSize),
        data(newPlanes(other.planeSize)) {
    // A detached 1024 cube face is 16 MB: copied on one thread, the copy and
    // its first-touch faults cost more than the work that follows.
    parallelCopy(other.data.get(), 4 * planeSize * sizeof(float), data.get());
  }
  Private& operator=(const Private&) = delete;
};

namespace {

// Texel count of a w x h x d image, or 0 when it is empty or too large to address.
size_t texelCount(int w, int h, int d) {
  if (w <= 0 || h <= 0 || d <= 0) return 0;
  const uint64_t n = uint64_t(w) * uint64_t(h) * uint64_t(d);
  if (n > std::numeric_limits<size_t>::max() / (4 * sizeof(float))) return 0;
  return size_t(n);
}

// Texels per range of the parallel conversions: large enough to hide the cost of a thread.
constexpr size_t kTexelGrain = size_t(1) << 15;

// The tolerance is absolute up to 1 and relative above it: 1.00005 counts as one, 1.001 does not.
// Callers then skip the pow per texel and leave values bit for bit as they are.
bool gammaIsOne(float gamma) { return std::fabs(gamma - 1.0f) <= 0.0001f * std::max(1.0f, std::fabs(gamma)); }

}  // namespace

Surface::Surface() : m(nullptr) {}

Surface::Surface(const Surface& other) : m(other.m) {
  if (m) ++m->refCount;
}

Surface& Surface::operator=(const Surface& other) {
  // Counting up before down makes self-assignment work: a sole owner goes from 1 to 2 and back to
  // 1, where the other order would delete the body first.
  if (other.m) ++other.m->refCount;
  if (m && --m->refCount == 0) delete m;
  m = other.m;
  return *this;
}

Surface::~Surface() {
  if (m && --m->refCount == 0) delete m;
}

// Gives this surface a body of its own before a write. It may replace m, so plane pointers must be
// taken after it; earlier ones still point into the body that the other surfaces keep.
void Surface::detach() {
  if (m && m->refCount > 1) {
    Private* own = new Private(*m);
    own->refCount = 1;
    --m->refCount;
    m = own;
  }
}

bool Surface::isNull() const { return m == nullptr; }
int Surface::width() const { return m ? m->width : 0; }
int Surface::height() const { return m ? m->height : 0; }
int Surface::depth() const { return m ? m->depth : 0; }

const float* Surface::data() const { return m ? m->data.get() : nullptr; }

// The split happens here, not at the write. If the surface is copied afterwards, both share the
// body again, and a write through the older pointer shows in both.
float* Surface::data() {
  detach();
  return m ? m->data.get() : nullptr;
}

const float* Surface::channel(int i) const {
  if (!m || i < 0 || i > 3) return nullptr;
  return m->data.get() + size_t(i) * m->planeSize;
}

float* Surface::channel(int i) {
  if (!m || i < 0 || i > 3) return nullptr;
  detach();
  return m->data.get() + size_t(i) * m->planeSize;
}

namespace {

Surface::Private* newBody(int w, int h, int d, size_t n) {
  Surface::Private* body = new Surface::Private;
  body->width = w;
  body->height = h;
  body->depth = d;
  body->planeSize = n;
  body->data = newPlanes(n);
  return body;
}

}  // namespace

bool Surface::setImage(int w, int h, int d) {
  const size_t n = texelCount(w, h, d);
  if (n == 0) return false;
  // A new body is made even when the size is unchanged: the old texels are not wanted, so
  // detaching would copy them for nothing. Surfaces sharing the old body keep it.
  Private* body = newBody(w, h, d, n);
  float* p = body->data.get();
  parallelFor(4 * n, kTexelGrain, [p](size_t begin, size_t end) { std::fill(p + begin, p + end, 0.0f); });
  if (m && --m->refCount == 0) delete m;
  m = body;
  return true;
}

bool Surface::setImage(InputFormat format, int w, int h, int d, const void* src) {
  if (!src || texelCount(w, h, d) == 0) return false;
  if (format != InputFormat_BGRA_8UB && format != InputFormat_RGBA_16F && format != InputFormat_RGBA_32F &&
      format != InputFormat_R_32F)
    return false;
  const size_t n = texelCount(w, h, d);
  // A surface of the same size that nothing else shares is filled in place
  // (the compressor converts every face of a cube into the same one), unless
  // the texels come from its own planes.
  const uintptr_t from = reinterpret_cast<uintptr_t>(src);
  // Filling in place would overwrite source texels not yet read, so a source inside this surface's
  // planes forces a new body.
  const bool own = m && from >= reinterpret_cast<uintptr_t>(m->data.get()) &&
                   from < reinterpret_cast<uintptr_t>(m->data.get() + 4 * m->planeSize);
  Private* body = m;
  if (!m || m->refCount > 1 || own || m->width != w || m->height != h || m->depth != d) body = newBody(w, h, d, n);
  float* r = body->data.get();
  float* g = r + n;
  float* b = g + n;
  float* a = b + n;
  const uint8_t* bytes = static_cast<const uint8_t*>(src);
  std::function<void(size_t, size_t)> convert;
  switch (format) {
    case InputFormat_BGRA_8UB:
      convert = [=](size_t begin, size_t end) {
        // Each range finds its own place in the source from begin, so ranges can run in any order.
        // The bytes 0, 0, 255, 255 become r = 1, g = 0, b = 0, a = 1.
        const uint8_t* p = bytes + 4 * begin;
        for (size_t i = begin; i < end; ++i, p += 4) {
          b[i] = p[0] / 255.0f;
          g[i] = p[1] / 255.0f;
          r[i] = p[2] / 255.0f;
          a[i] = p[3] / 255.0f;
        }
      };
      break;
    case InputFormat_RGBA_16F:
      convert = [=](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
          uint16_t t[4];
          // memcpy, because src is untyped and need not be aligned for the element type.
          std::memcpy(t, bytes + 8 * i, sizeof t);
          r[i] = halfToFloat(t[0]);
          g[i] = halfToFloat(t[1]);
          b[i] = halfToFloat(t[2]);
          a[i] = halfToFloat(t[3]);
        }
      };
      break;
    case InputFormat_RGBA_32F:
      convert = [=](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
          float t[4];
          std::memcpy(t, bytes + 16 * i, sizeof t);
          r[i] = t[0];
          g[i] = t[1];
          b[i] = t[2];
          a[i] = t[3];
        }
      };
      break;
    case InputFormat_R_32F:  // green, blue and alpha are 0
      convert = [=](size_t begin, size_t end) {
        std::memcpy(r + begin, bytes + 4 * begin, (end - begin) * sizeof(float));
        std::fill(g + begin, g + end, 0.0f);
        std::fill(b + begin, b + end, 0.0f);
        std::fill(a + begin, a + end, 0.0f);
      };
      break;
  }
  parallelFor(n, kTexelGrain, convert);
  // The old body is released only now, after the conversion, because src may point into it.
  if (body != m) {
    if (m && --m->refCount == 0) delete m;
    m = body;
  }
  return true;
}

void Surface::clamp(int c, float low, float high) {
  float* p = channel(c);
  if (!p) return;
  parallelFor(m->planeSize, kTexelGrain, [=](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      // A NaN fails both comparisons and stays as it is.
      if (p[i] < low)
        p[i] = low;
      else if (p[i] > high)
        p[i] = high;
    }
  });
}

// Mean of channel c, weighted by alphaChannel; an index outside 0 to 3 gives a null plane and so
// equal weights. With gamma 2, texels 0.6 and 0.8 become 0.36 and 0.64, their mean is 0.5 and the
// result about 0.707. The loop stays on one thread, so the order of additions, and with it the
// rounding, is fixed.
float Surface::average(int c, int alphaChannel, float gamma) const {
  const float* p = channel(c);
  if (!p) return 0.0f;
  const float* a = channel(alphaChannel);
  const bool linearise = !gammaIsOne(gamma);
  double sum = 0.0, weight = 0.0;
  for (size_t i = 0; i < m->planeSize; ++i) {
    const double v = linearise ? std::pow(double(p[i]), double(gamma)) : double(p[i]);
    const double w = a ? double(a[i]) : 1.0;
    sum += v * w;
    weight += w;
  }
  if (weight == 0.0) return 0.0f;
  const double mean = sum / weight;
  return float(linearise ? std::pow(mean, 1.0 / double(gamma)) : mean);
}

void Surface::toGamma(float gamma) {
  if (!m || gammaIsOne(gamma)) return;
  const float exponent = 1.0f / gamma;
  // Colour only: channel 3 is left alone. The first channel call detaches, and the later ones find
  // the body already unshared.
  for (int c = 0; c < 3; ++c) {
    float* p = channel(c);
    for (size_t i = 0; i < m->planeSize; ++i) p[i] = std::pow(p[i], exponent);
  }
}

void Surface::toLinear(float gamma) {
  if (!m || gammaIsOne(gamma)) return;
  for (int c = 0; c < 3; ++c) {
    float* p = channel(c);
    for (size_t i = 0; i < m->planeSize; ++i) p[i] = std::pow(p[i], gamma);
  }
}

void Surface::flipX() {
  if (!m) return;
  float* p = data();
  const size_t w = size_t(m->width);
  // Counts the rows of all slices and planes together: 4 x 2 x 1 has planeSize 8, so 32 / 4 = 8
  // rows. A body is never made with a zero extent, so w is not 0.
  for (size_t row = 0; row < 4 * m->planeSize / w; ++row) std::reverse(p + row * w, p + row * w + w);
}

void Surface::flipY() {
  if (!m) return;
  float* p = data();
  const size_t w = size_t(m->width), h = size_t(m->height);
  for (size_t slice = 0; slice < 4 * size_t(m->depth); ++slice) {
    float* s = p + slice * w * h;
    // An odd height leaves its middle row in place: with h = 5, rows 0 and 4 swap, then 1 and 3.
    for (size_t y = 0; y < h / 2; ++y) std::swap_ranges(s + y * w, s + y * w + w, s + (h - 1 - y) * w);
  }
}

bool Surface::copy(const Surface& src, int xsrc, int ysrc, int zsrc, int xsize, int ysize, int zsize, int xdst,
                   int ydst, int zdst) {
  if (!m || !src.m || xsize < 0 || ysize < 0 || zsize < 0) return false;
  // The sum is made in 64 bits, so a start near the int limit cannot wrap round and pass.
  auto fits = [](int start, int size, int extent) { return start >= 0 && int64_t(start) + size <= extent; };
  if (!fits(xsrc, xsize, src.m->width) || !fits(ysrc, ysize, src.m->height) || !fits(zsrc, zsize, src.m->depth) ||
      !fits(xdst, xsize, m->width) || !fits(ydst, ysize, m->height) || !fits(zdst, zsize, m->depth))
    return false;
  // Must come before detach: the extra reference makes detach clone the body when both surfaces
  // share it, so overlapping boxes read the old pixels.
  const Surface from = src;  // keeps the source pixels alive and apart if this surface is the source
  detach();
  for (int c = 0; c < 4; ++c) {
    const float* s = from.channel(c);
    float* d = m->data.get() + size_t(c) * m->planeSize;
    for (int z = 0; z < zsize; ++z)
      for (int y = 0; y < ysize; ++y)
        std::memmove(d + (size_t(zdst + z) * m->height + size_t(ydst + y)) * m->width + size_t(xdst),
                     s + (size_t(zsrc + z) * from.m->height + size_t(ysrc + y)) * from.m->width + size_t(xsrc),
                     size_t(xsize) * sizeof(float));
  }
  return true;
}

// Both ends of each range are included: x0 = 0, x1 = 3 gives a width of 4. A range outside the
// image returns a null surface.
Surface Surface::createSubImage(int x0, int x1, int y0, int y1, int z0, int z1) const {
  Surface sub;
  if (!m || x0 < 0 || y0 < 0 || z0 < 0 || x1 < x0 || y1 < y0 || z1 < z0 || x1 >= m->width || y1 >= m->height ||
      z1 >= m->depth)
    return sub;
  sub.setImage(x1 - x0 + 1, y1 - y0 + 1, z1 - z0 + 1);
  sub.copy(*this, x0, y0, z0, sub.width(), sub.height(), sub.depth(), 0, 0, 0);
  return sub;
}

// Bilinear sample of slice 0. With w = 4, s = 0.5 gives x = 1.5, halfway between texels 1 and 2; s
// = 0 gives x = -0.5, where both neighbours clamp to texel 0.
float Surface::sampleLinearClamp(int c, float s, float t) const {
  const float* p = channel(c);
  if (!p) return 0.0f;
  const int w = m->width, h = m->height;
  // Texel centres sit at (i + 0.5) / extent; NaN and far-off coordinates clamp to the edge.
  float x = s * float(w) - 0.5f, y = t * float(h) - 0.5f;
  // Written as a negated test so that NaN is caught too. The limits must be applied before the
  // casts to int below, which are undefined for NaN or values out of range.
  if (!(x >= -1.0f)) x = -1.0f;
  if (!(x <= float(w))) x = float(w);
  if (!(y >= -1.0f)) y = -1.0f;
  if (!(y <= float(h))) y = float(h);
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const float fx = x - fx0, fy = y - fy0;
  const int x0 = std::clamp(int(fx0), 0, w - 1), x1 = std::clamp(int(fx0) + 1, 0, w - 1);
  const int y0 = std::clamp(int(fy0), 0, h - 1), y1 = std::clamp(int(fy0) + 1, 0, h - 1);
  auto at = [&](int xi, int yi) { return p[size_t(yi) * w + xi]; };
  const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
  const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
  return top + (bottom - top) * fy;
}

}  // namespace nvtt
