// Time of Compressor::process on a float cube with generated mips, as the tool
// calls it: 32-bit float out (the temporary cube), 16-bit float out, and BC6H
// in the DX10 container (the sky box). The input options are filled before the
// clock starts, since the tool times process alone, and each run writes a new
// file as the tool does (rewriting one in place costs the file system a flush
// on close). Best of several runs.
//
//   bench_texture_process [edge, default 2048]
#include <nvtt/nvtt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  nvtt::Format format;
  int bits;
  int runs;
};

}  // namespace

int main(int argc, char** argv) {
  const int edge = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2048;
  std::vector<std::vector<float>> faces(6, std::vector<float>(size_t(edge) * edge * 4));
  for (int f = 0; f < 6; ++f)
    for (size_t i = 0; i < faces[f].size(); ++i) faces[f][i] = float((i * 7 + size_t(f)) % 1000) * 0.01f;
  const std::string path = "/tmp/bench_texture_process.dds";
  const Case cases[] = {
      {"32-bit float", nvtt::Format_RGB, 32, 5},
      {"16-bit float", nvtt::Format_RGB, 16, 5},
      {"BC6H", nvtt::Format_BC6, 0, 3},
  };
  for (const Case& c : cases) {
    double best = 1e30;
    for (int run = 0; run < c.runs; ++run) {
      nvtt::InputOptions input;
      input.setTextureLayout(nvtt::TextureType_Cube, edge, edge);
      input.setFormat(nvtt::InputFormat_RGBA_32F);
      input.setMipmapGeneration(true, 7);
      for (int f = 0; f < 6; ++f) input.setMipmapData(faces[f].data(), edge, edge, 1, f, 0);
      nvtt::CompressionOptions compression;
      compression.setFormat(c.format);
      if (c.format == nvtt::Format_RGB) {
        compression.setPixelType(nvtt::PixelType_Float);
        compression.setPixelFormat(uint8_t(c.bits), uint8_t(c.bits), uint8_t(c.bits), uint8_t(c.bits));
      }
      nvtt::OutputOptions output;
      output.setFileName(path.c_str());
      if (c.format == nvtt::Format_BC6) output.setContainer(nvtt::Container_DDS10);
      std::remove(path.c_str());
      const auto start = std::chrono::steady_clock::now();
      if (!nvtt::Compressor().process(input, compression, output)) return 1;
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("cube %d, %s, 7 levels: %.1f ms, %.1f Mpix/s of level 0\n", edge, c.name, best * 1e3,
                6.0 * edge * edge / best / 1e6);
  }
  std::remove(path.c_str());
  return 0;
}
