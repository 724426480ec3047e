#include "src/latlong_input.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/Clock.h"
#include "Lib/Util/Rgbe.h"
#include "Lib/Util/ThreadPool.h"
#include "Lib/Util/tools/texture_conversion_util.h"
#include "src/failure.h"
#include "src/latlong_rows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <string>

namespace {

float Lerp(float a, float b, float t) { return (b - a) * t + a; }

int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }

// The rows on the widest vectors the CPU has: the same bits on every path.
void ResampleRows(const LatLongImage& image, int face, int size, int rowBegin, int rowEnd, float* out) {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (avx2) {
    latlong_avx2::ResampleRows(image, face, size, rowBegin, rowEnd, out);
  } else {
    latlong_baseline::ResampleRows(image, face, size, rowBegin, rowEnd, out);
  }
}

}  // namespace

std::array<float, 4> SampleBilinear(const LatLongImage& image, float u, float v) {
  const int x0 = FloorToInt(u);
  const int y0 = FloorToInt(v);
  const float fu = u - x0;
  const float fv = v - y0;
  const int x1 = std::min(x0 + 1, image.width - 1);
  const int y1 = std::min(y0 + 1, image.height - 1);
  auto p = [&](int x, int y, int c) {
    return image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
  };
  std::array<float, 4> out;
  for (int c = 0; c < 3; ++c) {
    const float top = Lerp(p(x0, y0, c), p(x1, y0, c), fu);
    const float bottom = Lerp(p(x0, y1, c), p(x1, y1, c), fu);
    out[c] = Lerp(top, bottom, fv);
  }
  out[3] = 1.0f;  // what interpolating an alpha of 1 everywhere gives
  return out;
}

void ResampleLatLong(const LatLongImage& image, int size, CubeImageData& data, ThreadPool* pool) {
  data.edgeLen = size;
  for (int face = 0; face < 6; ++face) {
    FaceTexels& out = data.faces[face];
    out.resize(static_cast<std::size_t>(size) * size * 4);
    float* texels = out.data();
    auto rows = [&image, face, size, texels](int begin, int end) {
      ResampleRows(image, face, size, begin, end, texels);
    };
    if (pool) {
      // A row of a 2048 face is ~2048 texels of trigonometry: enough work per
      // task. The pool's loop helpers join its workers, so that every hardware
      // thread resamples instead of three in four.
      pool->LoopWithIdleThreads(rows, size, 1);
    } else {
      rows(0, size);
    }
  }
}

void GetCubeImageDataFromLatLong(const std::string& file, int size, CubeImageData& data) {
  // The panorama lives only in this scope: once the faces exist it is freed.
  tex_util::RawTextureContainer<float> img(tex_util::Extent(0, 0), 3);
  try {
    img = tex_util::LoadRgbe(file);
    std::cout << "num channels " << img.GetNumChannels() << std::endl;
    LIB_ASSERT(img.GetNumChannels() == 3);
  } catch (Exception& e) {
    NameInput(e, file);
    throw;
  }
  const tex_util::Extent extent = img.GetExtent();
  std::cout << "size: " << extent.width << " x " << extent.height << std::endl;
  if (extent.width != 2 * extent.height) {
    Warn(file + " is " + std::to_string(extent.width) + " x " + std::to_string(extent.height) +
         ", not 2:1; resampled as a lat-long panorama all the same");
  }
  const LatLongImage image{static_cast<int>(extent.width), static_cast<int>(extent.height), img.GetData()};

  CClock clock("transform");
  ResampleLatLong(image, size, data, &GetThreadPool());
}
