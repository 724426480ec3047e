// Read throughput of LoadRgbe next to stb_image's stbi_loadf on the same
// 8192 x 4096 files, one run-length and one flat, read from the page cache.
//
//   bench_rgbe_read [runs]
//
// The picture is a real photograph scaled up bilinearly, so that scanlines
// hold the mix of literals and short runs of a real panorama.
#include "Lib/Util/Rgbe.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Enlarges a photograph to the size below, writes it once with run-length coding and once flat,
// and times both readers on each file. The files are finished and closed before any reading
// starts. Each one is read once untimed, then repeatedly by LoadRgbe and by stb_image, and a last
// untimed pair of reads checks that both give the same floats. SameImage and the rates depend on
// these two constants, as the files are written with exactly this size.
constexpr uint32_t kWidth = 8192, kHeight = 4096;

tex_util::RawTextureContainer<float> Panorama() {
  const std::string source = std::string(ENVCUBE_SOURCE_DIR) + "/../shared/images/memorial.hdr";
  tex_util::RawTextureContainer<float> small = tex_util::LoadRgbe(source);
  const uint32_t sw = small.GetExtent().width, sh = small.GetExtent().height;
  tex_util::RawTextureContainer<float> big(tex_util::Extent(kWidth, kHeight), 3);
  for (uint32_t y = 0; y < kHeight; ++y) {
    // Maps pixel centre to pixel centre. With sh = 1024, row 0 lands at -0.375 and row 4095 at
    // 1023.375.
    const float fy = (y + 0.5f) * sh / kHeight - 0.5f;
    // Positions outside the first or last source centre repeat the border row: -0.375 gives y0 = 0
    // with weight 0, and 1023.375 gives y0 = y1 = 1023, where the weight no longer matters.
    const uint32_t y0 = uint32_t(std::clamp(std::floor(fy), 0.0f, float(sh - 1)));
    const uint32_t y1 = std::min(y0 + 1, sh - 1);
    const float ty = std::clamp(fy - float(y0), 0.0f, 1.0f);
    for (uint32_t x = 0; x < kWidth; ++x) {
      const float fx = (x + 0.5f) * sw / kWidth - 0.5f;
      const uint32_t x0 = uint32_t(std::clamp(std::floor(fx), 0.0f, float(sw - 1)));
      const uint32_t x1 = std::min(x0 + 1, sw - 1);
      const float tx = std::clamp(fx - float(x0), 0.0f, 1.0f);
      for (int c = 0; c < 3; ++c) {
        auto at = [&](uint32_t xx, uint32_t yy) { return small.GetData()[(size_t(yy) * sw + xx) * 3 + c]; };
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
        big.GetData()[(size_t(y) * kWidth + x) * 3 + c] = top + (bottom - top) * ty;
      }
    }
  }
  return big;
}

void WriteRle(const std::string& path, const tex_util::RawTextureContainer<float>& img) {
  FILE* f = fopen(path.c_str(), "wb");
  // The chain stops at the first failure. fclose belongs to it because buffered data may reach the
  // disk only then, so a full disk can show up this late.
  if (!f || RGBE_WriteHeader(f, kWidth, kHeight, nullptr) != 0 ||
      RGBE_WritePixels_RLE(f, img.GetData(), kWidth, kHeight) != 0 || fclose(f) != 0) {
    std::cerr << "cannot write " << path << std::endl;
    std::exit(1);
  }
}

long FileSize(const std::string& path) {
  // Opening with ate puts the position at the end, so tellg is the size in bytes.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return long(in.tellg());
}

// Best and median seconds of runs calls.
std::pair<double, double> Time(int runs, const std::function<void()>& f) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // Needs at least one run, which main ensures. For an even count this takes the upper of the two
  // middle values: the third of four.
  return {seconds.front(), seconds[seconds.size() / 2]};
}

// LoadRgbe's rows run bottom-up, stb's top-down.
bool SameImage(const tex_util::RawTextureContainer<float>& ours, const float* stb) {
  const size_t row = size_t(kWidth) * 3;
  // Row y of one image is matched with row kHeight - 1 - y of the other, and the floats must agree
  // bit for bit.
  for (uint32_t y = 0; y < kHeight; ++y)
    if (std::memcmp(ours.GetData() + y * row, stb + (kHeight - 1 - y) * row, row * sizeof(float)) != 0) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The process id keeps simultaneous runs from overwriting each other's files.
  const std::string dir = "/tmp/bench_rgbe_read_" + std::to_string(getpid());
  const std::string rlePath = dir + "_rle.hdr", flatPath = dir + "_flat.hdr";
  {
    // The scope frees the picture, 8192 x 4096 x 3 floats or 384 MiB, before anything is timed.
    const tex_util::RawTextureContainer<float> img = Panorama();
    WriteRle(rlePath, img);
    tex_util::SaveRgbe(flatPath, img);
  }
  const double mpix = double(kWidth) * kHeight / 1e6;
  std::printf("%u x %u, best / median of %d runs, single thread\n", kWidth, kHeight, runs);
  std::printf("%-6s %10s %18s %18s %8s %s\n", "file", "MB", "LoadRgbe Mpix/s", "stbi_loadf Mpix/s", "ratio", "same");
  for (const auto& [name, path] : {std::pair<const char*, std::string>{"rle", rlePath}, {"flat", flatPath}}) {
    tex_util::LoadRgbe(path);  // into the page cache
    // The returned image is destroyed inside the timed call, just as the stb call below includes
    // stbi_image_free, so both figures cover allocation and release.
    const auto ours = Time(runs, [&] { tex_util::LoadRgbe(path); });
    const auto stb = Time(runs, [&] {
      int w, h, n;
      float* data = stbi_loadf(path.c_str(), &w, &h, &n, 3);
      if (!data) std::exit(1);
      stbi_image_free(data);
    });
    int w, h, n;
    float* stbData = stbi_loadf(path.c_str(), &w, &h, &n, 3);
    // A failed stb load skips the comparison and is reported as NO.
    const bool same = stbData && SameImage(tex_util::LoadRgbe(path), stbData);
    stbi_image_free(stbData);
    // The ratio is stb's best time over LoadRgbe's, so a value above 1 means LoadRgbe is faster.
    std::printf("%-6s %10.1f %8.1f / %-8.1f %8.1f / %-8.1f %8.2f %s\n", name, FileSize(path) / 1e6, mpix / ours.first,
                mpix / ours.second, mpix / stb.first, mpix / stb.second, stb.first / ours.first, same ? "yes" : "NO");
  }
  // Setting KEEP in the environment, to whatever value, leaves the files in place.
  if (!getenv("KEEP")) std::remove(rlePath.c_str());
  if (!getenv("KEEP")) std::remove(flatPath.c_str());
  return 0;
}
