// Writes small RGBE files as fuzzing seeds: flat ones through SaveRgbe and
// run-length ones through the library's run-length writer.
//
//   make_rgbe_seeds <directory>
#include "Lib/Util/Rgbe.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Bands of equal pixels and a ramp, so that scanlines hold runs and literals.
tex_util::RawTextureContainer<float> Pattern(uint32_t width, uint32_t height) {
  tex_util::RawTextureContainer<float> img(tex_util::Extent(width, height), 3);
  float* p = img.GetData();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x, p += 3) {
      // Bands are five pixels wide and swap places from row to row: in row 0, x = 0..4 is flat and
      // 5..9 a ramp; in row 1 it is the other way round.
      const bool band = (x / 5 + y) % 2 == 0;
      p[0] = band ? 1.0f : 0.01f * x;
      // The cast comes before the subtraction because x is unsigned: x = 5 must give the exponent
      // -5, not a wrapped value. Exponents run from -10 to 9.
      p[1] = band ? 0.5f : std::ldexp(1.0f, int(x % 20) - 10);
      p[2] = 0.25f * y;
    }
  return img;
}

bool WriteRle(const std::string& path, const tex_util::RawTextureContainer<float>& img, const RgbeHeaderInfo* info) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto w = int32_t(img.GetExtent().width), h = int32_t(img.GetExtent().height);
  const bool ok = RGBE_WriteHeader(f, w, h, info) == 0 && RGBE_WritePixels_RLE(f, img.GetData(), w, h) == 0;
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // too, since buffered data may fail to reach the disk only here.
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_rgbe_seeds <directory>" << std::endl;
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  tex_util::SaveRgbe(dir + "flat_1x1.hdr", Pattern(1, 1));
  tex_util::SaveRgbe(dir + "flat_5x3.hdr", Pattern(5, 3));
  tex_util::SaveRgbe(dir + "flat_9x2.hdr", Pattern(9, 2));
  RgbeHeaderInfo info{RGBE_VALID_PROGRAMTYPE | RGBE_VALID_GAMMA | RGBE_VALID_EXPOSURE, "RADIANCE", 2.2f, 0.5f};
  // The chain stops at the first file that fails. At 130 pixels a scanline is longer than one
  // run-length packet can cover.
  const bool ok = WriteRle(dir + "rle_16x4.hdr", Pattern(16, 4), nullptr) &&
                  WriteRle(dir + "rle_130x2.hdr", Pattern(130, 2), nullptr) &&
                  WriteRle(dir + "rle_8x3_record.hdr", Pattern(8, 3), &info);
  if (!ok) {
    std::cerr << "make_rgbe_seeds: cannot write the run-length seeds" << std::endl;
    return 1;
  }
  return 0;
}
