// Files read back by an independent reader: OpenImageIO's oiiotool, when
// installed. Its DDS reader decodes BC6H 2D files and cube maps without mips
// (not its float formats, and not cube maps with mips), so those are checked.
#include <nvtt/nvtt.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bc6h/bc6h.h"
#include "dds_bytes.h"

namespace {

struct Pixels {
  int width = 0, height = 0, channels = 0;
  std::map<std::pair<int, int>, std::vector<float>> at;
};

// oiiotool --dumpdata: a "name : W x H, C channel, ..." line, then "Pixel (x, y): v v v" lines.
bool readWithOiio(const std::string& path, Pixels& out) {
  std::FILE* p = popen(("oiiotool --dumpdata '" + path + "' 2>&1").c_str(), "r");
  if (!p) return false;
  char line[512];
  bool sawHeader = false;
  while (std::fgets(line, sizeof line, p)) {
    int x, y;
    float v[4];
    const char* colon = std::strstr(line, ":");
    if (!sawHeader && colon && std::sscanf(colon + 1, " %d x %d, %d channel", &out.width, &out.height,
                                           &out.channels) == 3) {
      sawHeader = true;
    } else if (int n = std::sscanf(line, " Pixel (%d, %d): %f %f %f %f", &x, &y, &v[0], &v[1], &v[2], &v[3]);
               n >= 3) {
      out.at[{x, y}] = std::vector<float>(v, v + n - 2);
    }
  }
  return pclose(p) == 0 && sawHeader;
}

bool haveOiio() { return std::system("command -v oiiotool > /dev/null 2>&1") == 0; }

// The file's level-0 blocks decoded by our own decoder, face after face stacked downwards.
std::vector<float> ownDecode(const std::vector<uint8_t>& file, int width, int height, int x, int y) {
  const int bx = (width + 3) / 4, by = (height + 3) / 4;
  const int face = y / height, fy = y % height;
  const size_t block = size_t(face) * bx * by + size_t(fy / 4) * bx + size_t(x / 4);
  float rgb[16][3];
  nvtt::bc6h::DecodeBlock(file.data() + 148 + block * 16, rgb);
  const float* t = rgb[(fy % 4) * 4 + x % 4];
  return {t[0], t[1], t[2]};
}

TEST(OiioCrossCheck, Bc6DebugFaceAndCubeWithoutMips) {
  if (!haveOiio()) GTEST_SKIP() << "oiiotool not installed";
  struct Case {
    const char* name;
    nvtt::TextureType type;
    int width, height;
  } cases[] = {
      {"2D debug face, partial blocks", nvtt::TextureType_2D, 10, 7},
      {"cube without mips", nvtt::TextureType_Cube, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int faces = c.type == nvtt::TextureType_Cube ? 6 : 1;
    // Each face one colour, distinct per face, so that a face order mistake shows.
    const auto colour = [](int f, int ch) { return 0.25f + 0.75f * float(f) + 0.5f * float(ch); };
    const std::string path = ddstest::tempPath("oiio.dds");
    nvtt::OutputOptions out;
    out.setFileName(path.c_str());
    out.setContainer(nvtt::Container_DDS10);
    nvtt::CompressionOptions compression;
    compression.setFormat(nvtt::Format_BC6);
    nvtt::Compressor compressor;
    if (c.type == nvtt::TextureType_2D) {
      // The debug face's way: header, then the planes.
      std::vector<float> planes(size_t(c.width) * c.height * 4);
      for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < c.width * c.height; ++i) planes[size_t(ch) * c.width * c.height + i] = colour(0, ch);
      ASSERT_TRUE(compressor.outputHeader(c.type, c.width, c.height, 1, 1, 1, false, compression, out));
      ASSERT_TRUE(compressor.compress(c.width, c.height, 1, 0, 0, planes.data(), compression, out));
    } else {
      nvtt::InputOptions input;
      input.setTextureLayout(c.type, c.width, c.height);
      input.setFormat(nvtt::InputFormat_RGBA_32F);
      input.setMipmapGeneration(false);
      for (int f = 0; f < faces; ++f) {
        std::vector<float> texels(size_t(c.width) * c.height * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = colour(f, int(i % 4));
        ASSERT_TRUE(input.setMipmapData(texels.data(), c.width, c.height, 1, f, 0));
      }
      ASSERT_TRUE(compressor.process(input, compression, out));
    }
    out.setFileName("");  // closes the file

    Pixels pixels;
    ASSERT_TRUE(readWithOiio(path, pixels));
    ASSERT_EQ(pixels.width, c.width);
    ASSERT_EQ(pixels.height, c.height * faces);  // cube faces stacked downwards
    ASSERT_EQ(pixels.channels, 3);
    ASSERT_EQ(pixels.at.size(), size_t(c.width) * c.height * faces);
    const std::vector<uint8_t> bytes = ddstest::readFile(path);
    for (const auto& [xy, rgb] : pixels.at) {
      const int face = xy.second / c.height;
      const std::vector<float> own = ownDecode(bytes, c.width, c.height, xy.first, xy.second);
      for (int ch = 0; ch < 3; ++ch) {
        ASSERT_EQ(rgb[ch], own[ch]) << xy.first << "," << xy.second << " channel " << ch;
        ASSERT_NEAR(rgb[ch], colour(face, ch), 0.02f * colour(face, ch)) << xy.first << "," << xy.second;
      }
    }
  }
}

}  // namespace
