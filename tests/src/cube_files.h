// Cube map DDS files for the radiance and sun tests: small float cubes written
// with the texture library, and BC6H levels decoded back to floats.
#pragma once

#include <bc6h/bc6h.h>
#include <nvtt/dds_reader.h>
#include <nvtt/nvtt.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cube_files {

using Rgba = std::array<float, 4>;

// A 32-bit float RGBA cube of edge `edge`, texel (x, y) of face f having
// colour(f, x, y), with `levels` box-filtered levels. False when the library fails.
inline bool WriteCube(const std::string& path, int edge, int levels,
                      const std::function<Rgba(int, int, int)>& colour) {
  nvtt::InputOptions input;
  input.setTextureLayout(nvtt::TextureType_Cube, edge, edge, 1, 1);
  input.setFormat(nvtt::InputFormat_RGBA_32F);
  input.setMipmapGeneration(levels > 1, levels);
  std::vector<float> texels(static_cast<std::size_t>(edge) * edge * 4);
  for (int f = 0; f < 6; ++f) {
    for (int y = 0; y < edge; ++y) {
      for (int x = 0; x < edge; ++x) {
        const Rgba c = colour(f, x, y);
        for (int k = 0; k < 4; ++k) texels[(static_cast<std::size_t>(y) * edge + x) * 4 + k] = c[k];
      }
    }
    if (!input.setMipmapData(texels.data(), edge, edge, 1, f, 0)) return false;
  }
  nvtt::OutputOptions output;
  output.setFileName(path.c_str());
  nvtt::CompressionOptions compression;
  compression.setFormat(nvtt::Format_RGB);
  compression.setPixelType(nvtt::PixelType_Float);
  compression.setPixelFormat(32, 32, 32, 32);
  return nvtt::Compressor().process(input, compression, output);
}

// One BC6H level as width x height RGB texels (3 floats each, row by row).
struct Level {
  uint32_t width = 0, height = 0;
  std::vector<float> rgb;
  const float* texel(uint32_t x, uint32_t y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Level mip of face `face` of an opened BC6H file; false when the file does
// not hold it or its bytes are not exactly the level's blocks.
inline bool DecodeLevel(const nvtt::DdsFile& file, uint64_t face, uint32_t mip, Level& out) {
  nvtt::DdsLevel level;
  if (file.texelFormat() != 10 || !file.level(face, mip, level)) return false;
  const uint32_t bw = (level.width + 3) / 4, bh = (level.height + 3) / 4;
  if (level.size != uint64_t(bw) * bh * 16) return false;
  std::vector<uint8_t> blocks(level.size);
  if (!file.readAt(level.offset, blocks.data(), level.size)) return false;
  out.width = level.width;
  out.height = level.height;
  out.rgb.assign(static_cast<std::size_t>(level.width) * level.height * 3, 0.0f);
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      float block[16][3];
      nvtt::bc6h::DecodeBlock(&blocks[(static_cast<std::size_t>(by) * bw + bx) * 16], block);
      for (uint32_t t = 0; t < 16; ++t) {
        const uint32_t x = bx * 4 + t % 4, y = by * 4 + t / 4;
        if (x >= level.width || y >= level.height) continue;
        for (int k = 0; k < 3; ++k) out.rgb[(static_cast<std::size_t>(y) * level.width + x) * 3 + k] = block[t][k];
      }
    }
  }
  return true;
}

}  // namespace cube_files
