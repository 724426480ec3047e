// Hand-built DDS headers for the tests, laid out field by field from the public
// DDS documentation (independent of the library's own writer).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/test_platform.h"

namespace ddstest {

// The defaults describe one 4 x 4 image with the FourCC value 116 and no mip count flag, so a test
// sets just the fields it is about. The flag bits and the values they cover are independent:
// setting mipMapCount or depth leaves flags as it was.
struct Fields {
  uint32_t size = 124;
  uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;
  uint32_t height = 4, width = 4, pitch = 0, depth = 0, mipMapCount = 0;
  uint32_t pfSize = 32, pfFlags = 0x4, fourCC = 116, rgbBitCount = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  uint32_t caps1 = 0x1000, caps2 = 0;
  bool dx10 = false;
  uint32_t dxgiFormat = 0, resourceDimension = 3, miscFlag = 0, arraySize = 1;
};

// Writes the low byte first whatever the host's byte order: 124 becomes 7C 00 00 00.
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reverses put32; at() throws std::out_of_range if fewer than four bytes remain.
inline uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
  return uint32_t(in.at(at)) | uint32_t(in.at(at + 1)) << 8 | uint32_t(in.at(at + 2)) << 16 |
         uint32_t(in.at(at + 3)) << 24;
}

// The first character lands in the low byte, so put32 writes the four in reading order. Casting
// through uint8_t keeps a signed char from spreading its sign bit.
inline constexpr uint32_t fourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// Gives 4 + 28 + 44 + 32 + 20 = 128 bytes, or 148 with the DX10 block. dx10 overrides any fourCC
// the caller set.
inline std::vector<uint8_t> header(Fields f) {
  if (f.dx10) f.fourCC = fourCC("DX10");
  std::vector<uint8_t> out;
  put32(out, fourCC("DDS "));
  for (uint32_t v : {f.size, f.flags, f.height, f.width, f.pitch, f.depth, f.mipMapCount}) put32(out, v);
  for (int i = 0; i < 11; ++i) put32(out, 0);
  for (uint32_t v : {f.pfSize, f.pfFlags, f.fourCC, f.rgbBitCount, f.masks[0], f.masks[1], f.masks[2], f.masks[3]})
    put32(out, v);
  for (uint32_t v : {f.caps1, f.caps2, 0u, 0u, 0u}) put32(out, v);
  if (f.dx10)
    for (uint32_t v : {f.dxgiFormat, f.resourceDimension, f.miscFlag, f.arraySize, 0u}) put32(out, v);
  return out;
}

// Per process: test runs of two build trees may share the temporary directory.
inline std::string tempPath(const std::string& name) {
  return ::testing::TempDir() + std::to_string(test_platform::ProcessId()) + "_" + name;
}

// A failed ASSERT returns from this helper only; the calling test carries on.
inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that can't be opened gives the same empty result as an empty one.
  if (!f) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

}  // namespace ddstest
