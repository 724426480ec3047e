#include "mipmap.h"

#include <algorithm>
#include <vector>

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

}  // namespace

Surface boxResize(const Surface& src, int width, int height) {
  Surface dst;
  if (src.isNull() || !dst.setImage(width, height, 1)) return dst;
  const int sw = src.width(), sh = src.height();
  const auto xTaps = boxTaps(sw, width), yTaps = boxTaps(sh, height);
  std::vector<double> rows(size_t(width) * size_t(sh));  // horizontal pass of one plane
  for (int c = 0; c < 4; ++c) {
    const float* in = src.channel(c);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < width; ++x) {
        double sum = 0.0;
        for (const Tap& t : xTaps[size_t(x)]) sum += t.weight * double(in[size_t(y) * sw + t.index]);
        rows[size_t(y) * width + x] = sum;
      }
    float* out = dst.channel(c);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        double sum = 0.0;
        for (const Tap& t : yTaps[size_t(y)]) sum += t.weight * rows[size_t(t.index) * width + x];
        out[size_t(y) * width + x] = float(sum);
      }
  }
  return dst;
}

}  // namespace nvtt
