#include "mipmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "parallel.h"

namespace nvtt {
namespace {

struct Tap {
  int index;
  double weight;
};

// For each of m destination texels over n source texels, the source texels it
// covers and their weights. Destination texel i spans [i n, (i + 1) n) and source
// texel j spans [j m, (j + 1) m), both in units of 1/m source texel, so the
// overlaps are exact integers; the weights of a texel sum to 1.
std::vector<std::vector<Tap>> boxTaps(int n, int m) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    const int64_t start = int64_t(i) * n, end = int64_t(i + 1) * n;
    for (int64_t j = start / m; j * m < end; ++j) {
      const int64_t lo = std::max(start, j * m), hi = std::min(end, (j + 1) * m);
      if (hi > lo) taps[size_t(i)].push_back({int(j), double(hi - lo) / double(n)});
    }
  }
  return taps;
}

// sum + term, except that a NaN sum stays as it is: when both are NaN the first
// in tap order decides the payload, whichever operand order the compiler picks.
inline double accumulate(double sum, double term) { return std::isnan(sum) ? sum : sum + term; }

inline float load(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

ImageView ImageView::planes(const Surface& surface) {
  ImageView v;
  for (int c = 0; c < 4; ++c) v.channel[c] = reinterpret_cast<const uint8_t*>(surface.channel(c));
  v.texelBytes = sizeof(float);
  v.width = surface.width();
  v.height = surface.height();
  return v;
}

ImageView ImageView::rgba32f(const void* texels, int width, int height) {
  ImageView v;
  for (int c = 0; c < 4; ++c) v.channel[c] = static_cast<const uint8_t*>(texels) + c * sizeof(float);
  v.texelBytes = 4 * sizeof(float);
  v.width = width;
  v.height = height;
  return v;
}

bool boxResize(const ImageView& src, int width, int height, Surface& dst) {
  if (!src.channel[0] || src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0) return false;
  if ((dst.width() != width || dst.height() != height || dst.depth() != 1) && !dst.setImage(width, height, 1))
    return false;
  const int sw = src.width, sh = src.height;
  const size_t step = src.texelBytes;
  const auto xTaps = boxTaps(sw, width), yTaps = boxTaps(sh, height);
  float* out[4];
  for (int c = 0; c < 4; ++c) out[c] = dst.channel(c);
  // Each destination row sums its source rows' horizontal sums, weighted, in
  // tap order: a source row shared by two destination rows is summed twice,
  // the same way both times.
  auto rowsOf = [&](size_t y0, size_t y1) {
    std::vector<double> sums(size_t(width) * 4);
    for (size_t y = y0; y < y1; ++y) {
      std::fill(sums.begin(), sums.end(), 0.0);
      for (const Tap& ty : yTaps[y])
        for (int c = 0; c < 4; ++c) {
          const uint8_t* row = src.channel[c] + size_t(ty.index) * size_t(sw) * step;
          double* acc = sums.data() + size_t(c) * width;
          for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (const Tap& tx : xTaps[size_t(x)]) sum = accumulate(sum, tx.weight * double(load(row + size_t(tx.index) * step)));
            acc[x] = accumulate(acc[x], ty.weight * sum);
          }
        }
      for (int c = 0; c < 4; ++c)
        for (int x = 0; x < width; ++x) out[c][y * width + x] = float(sums[size_t(c) * width + x]);
    }
  };
  // About 32K source texels per range at least.
  const size_t sourcePerRow = std::max<size_t>(1, size_t(sw) * size_t(sh) / size_t(height));
  parallelFor(size_t(height), std::max<size_t>(1, (size_t(1) << 15) / sourcePerRow), rowsOf);
  return true;
}

}  // namespace nvtt
