// Throughput of Compressor::process on a float cube with generated mips: the
// temporary cube's path (32-bit float out) and the 16-bit float path, without
// BC6H (its own benchmark covers the codec). Best of five runs, steady clock.
#include <nvtt/nvtt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const int edge = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1024;
  std::vector<std::vector<float>> faces(6, std::vector<float>(size_t(edge) * edge * 4));
  for (int f = 0; f < 6; ++f)
    for (size_t i = 0; i < faces[f].size(); ++i) faces[f][i] = float((i * 7 + size_t(f)) % 1000) * 0.01f;
  const std::string path = "/tmp/bench_texture_process.dds";
  for (int bits : {32, 16}) {
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
      const auto start = std::chrono::steady_clock::now();
      nvtt::InputOptions input;
      input.setTextureLayout(nvtt::TextureType_Cube, edge, edge);
      input.setFormat(nvtt::InputFormat_RGBA_32F);
      input.setMipmapGeneration(true, 7);
      for (int f = 0; f < 6; ++f) input.setMipmapData(faces[f].data(), edge, edge, 1, f, 0);
      nvtt::CompressionOptions compression;
      compression.setFormat(nvtt::Format_RGB);
      compression.setPixelType(nvtt::PixelType_Float);
      compression.setPixelFormat(uint8_t(bits), uint8_t(bits), uint8_t(bits), uint8_t(bits));
      nvtt::OutputOptions output;
      output.setFileName(path.c_str());
      if (!nvtt::Compressor().process(input, compression, output)) return 1;
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("cube %d, %d-bit float, 7 levels: %.1f ms, %.1f Mpix/s of level 0\n", edge, bits, best * 1e3,
                6.0 * edge * edge / best / 1e6);
  }
  std::remove(path.c_str());
  return 0;
}
