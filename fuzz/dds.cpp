// The DDS reader on arbitrary bytes: open, then every level range it grants is read.
#include <nvtt/dds_reader.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_dds_" + std::to_string(getpid()) + ".dds";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;

  nvtt::DdsFile file;
  if (!file.open(path.c_str())) return 0;
  std::vector<uint8_t> buffer;
  const uint64_t faces = file.faceCount() < 8 ? file.faceCount() : 8;
  const uint32_t levels = file.levelCount() < 40 ? file.levelCount() : 40;
  for (uint64_t face = 0; face < faces; ++face)
    for (uint32_t mip = 0; mip < levels + 1; ++mip) {
      nvtt::DdsLevel level;
      if (!file.level(face, mip, level)) continue;
      // A granted range lies inside the file, so it is never larger than the input.
      if (level.size > size || !file.readAt(level.offset, nullptr, 0)) __builtin_trap();
      buffer.resize(size_t(level.size));
      if (!file.readAt(level.offset, buffer.data(), level.size)) __builtin_trap();
    }
  return 0;
}
