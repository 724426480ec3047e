// Lat-long resampling into six faces: one thread against the "Main Pool".
//
//   bench_latlong [size] [panorama.hdr]
//
// Without a panorama a 4096 x 2048 synthetic one is used; the work per texel
// does not depend on the colours. Prints the best of five runs in Mtexel/s
// and checks that both ways give the same bits.
#include "Lib/Util/Rgbe.h"
#include "Lib/Util/ThreadPool.h"
#include "src/latlong_input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Texels of a panorama and the view of them that the resampler reads.
struct Panorama {
  std::vector<float> rgb;
  LatLongImage image;
};

Panorama Synthetic(int w, int h) {
  Panorama p;
  p.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = 1.0f + std::sin(static_cast<float>(i) * 1e-3f);
  p.image = LatLongImage{w, h, p.rgb.data()};
  return p;
}

Panorama Load(const std::string& path) {
  const tex_util::RawTextureContainer<float> img = tex_util::LoadRgbe(path);
  Panorama p;
  const int w = static_cast<int>(img.GetExtent().width), h = static_cast<int>(img.GetExtent().height);
  p.rgb.assign(img.GetData(), img.GetData() + static_cast<std::size_t>(w) * h * 3);
  p.image = LatLongImage{w, h, p.rgb.data()};
  return p;
}

// A null pool selects the single-threaded way. Each run writes to the same out, so the caller
// compares the result of the last one.
double BestSeconds(const LatLongImage& image, int size, ThreadPool* pool, CubeImageData& out) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    ResampleLatLong(image, size, out, pool);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc > 1 ? std::atoi(argv[1]) : 2048;
  if (size < 1) {
    std::cerr << "size must be at least 1" << std::endl;
    return 2;
  }
  const Panorama panorama = argc > 2 ? Load(argv[2]) : Synthetic(4096, 2048);
  const LatLongImage& image = panorama.image;
  const double texels = 6.0 * size * size;

  CubeImageData serial, pooled;
  const double serialSeconds = BestSeconds(image, size, nullptr, serial);
  const double pooledSeconds = BestSeconds(image, size, &GetThreadPool(), pooled);

  bool same = true;
  for (int face = 0; face < 6; ++face) {
    same = same && serial.faces[face].size() == pooled.faces[face].size() &&
           std::memcmp(serial.faces[face].data(), pooled.faces[face].data(), serial.faces[face].size() * 4) == 0;
  }
  std::cout << "panorama " << image.width << " x " << image.height << ", faces " << size << ", "
            << std::thread::hardware_concurrency() << " hardware threads\n"
            << "  one thread: " << serialSeconds * 1e3 << " ms, " << texels / serialSeconds * 1e-6 << " Mtexel/s\n"
            << "  Main Pool:  " << pooledSeconds * 1e3 << " ms, " << texels / pooledSeconds * 1e-6 << " Mtexel/s ("
            << serialSeconds / pooledSeconds << "x)\n"
            << "  same bits: " << (same ? "yes" : "NO") << std::endl;
  return same ? 0 : 1;
}
