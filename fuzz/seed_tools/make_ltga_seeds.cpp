// Writes small TGA files as fuzzing seeds: every image type (uncompressed and
// run-length, true colour and grey) at each depth the loader takes.
//
//   make_ltga_seeds <directory>
#include "tests/Util/io/tga_bytes.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

using namespace tga_bytes;

namespace {

// Bands of equal pixels and a ramp, so that run-length data hold runs and raw packets.
Bytes Pattern(unsigned width, unsigned height, unsigned pixelBytes) {
  Bytes out;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      for (unsigned k = 0; k < pixelBytes; ++k) {
        // Bands are three pixels wide and shift with each row: row 0 has x 0..2 in a band and 3..5
        // on the ramp, row 1 the reverse.
        const bool band = (x / 3 + y) % 2 == 0;
        // A band pixel depends on k alone, so neighbours in a band are equal. On the ramp,
        // neighbours differ by 16 in every byte and so never form a run.
        out.push_back(uint8_t(band ? 200 + k : x * 16 + y * 3 + k * 7));
      }
  return out;
}

// Greedy run-length coding: two or more equal pixels make a run packet.
Bytes Encode(const Bytes& pixels, unsigned pixelBytes) {
  const size_t n = pixels.size() / pixelBytes;
  const auto same = [&](size_t a, size_t b) {
    return std::equal(&pixels[a * pixelBytes], &pixels[a * pixelBytes] + pixelBytes, &pixels[b * pixelBytes]);
  };
  Bytes out;
  // Rows are not told apart, so a packet may cross a row end. The 6x2 pattern becomes a run of 3,
  // a raw packet of 6 spanning both rows, and a run of 3.
  for (size_t i = 0; i < n;) {
    size_t count = 1;
    // The bound comes first because same() reads the whole of pixel i + 1.
    if (i + 1 < n && same(i, i + 1)) {
      while (i + count < n && count < 128 && same(i, i + count)) ++count;
      out = out + RunPacket(unsigned(count), Bytes(&pixels[i * pixelBytes], &pixels[(i + 1) * pixelBytes]));
    } else {
      while (i + count < n && count < 128 && !(i + count + 1 < n && same(i + count, i + count + 1))) ++count;
      // The raw packet stops before a pixel that equals its successor, leaving that pair to start
      // a run; the last pixel has no successor and is taken.
      out = out + RawPacket(unsigned(count), Bytes(&pixels[i * pixelBytes], &pixels[(i + count) * pixelBytes]));
    }
    i += count;
  }
  return out;
}

bool Save(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Flushing here brings a failed buffered write into the result; the destructor would drop it. A
  // failed open also ends up as false.
  return bool(out.flush());
}

struct Seed {
  const char* name;
  Header header;
  Bytes id;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_ltga_seeds <directory>" << std::endl;
    return 2;
  }
  const Seed seeds[] = {
      {"tc8_4x3.tga", {2, 4, 3, 8}, {}},
      {"tc16_4x3.tga", {2, 4, 3, 16}, {}},
      {"tc24_4x3_id.tga", {2, 4, 3, 24}, {'s', 'e', 'e', 'd'}},
      {"tc32_4x3_alpha8.tga", {2, 4, 3, 32, 8}, {}},
      {"grey8_5x4.tga", {3, 5, 4, 8}, {}},
      {"grey16_2x2_top_left.tga", {3, 2, 2, 16, 0x20}, {}},
      {"rle_tc8_6x2.tga", {10, 6, 2, 8}, {}},
      {"rle_tc16_6x2.tga", {10, 6, 2, 16}, {}},
      {"rle_tc24_6x3_colour_map_2.tga", {10, 6, 3, 24, 0, 2}, {}},
      {"rle_tc32_7x2_alpha8.tga", {10, 7, 2, 32, 8}, {'x'}},
      {"rle_grey8_9x2.tga", {11, 9, 2, 8}, {}},
      {"rle_grey24_3x3.tga", {11, 3, 3, 24}, {}},
  };
  // The directory must already exist, since opening a file does not create it.
  const std::string dir = std::string(argv[1]) + "/";
  for (const Seed& s : seeds) {
    const unsigned pixelBytes = s.header.depth / 8;
    const Bytes pixels = Pattern(s.header.width, s.header.height, pixelBytes);
    // The table holds types 2 and 3, stored plain, and 10 and 11, their run-length forms.
    const bool runLength = s.header.imageType >= 10;
    if (!Save(dir + s.name, File(s.header, s.id, runLength ? Encode(pixels, pixelBytes) : pixels))) {
      std::cerr << "make_ltga_seeds: cannot write " << dir + s.name << std::endl;
      return 1;
    }
  }
  return 0;
}
