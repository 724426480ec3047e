// Reading DDS files: the header fields as stored, and byte ranges of the data.
// Safe on untrusted input: every size and offset is 64-bit and checked against
// the file's real length before anything is allocated or read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace nvtt {

struct DdsHeaderInfo {
  uint32_t size = 0;  // header size field, 124 in a valid file
  uint32_t flags = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint32_t pitchOrLinearSize = 0;
  uint32_t depth = 0;
  uint32_t mipMapCount = 0;
  uint32_t pfSize = 0;  // pixel-format size field, 32 in a valid file
  uint32_t pfFlags = 0;
  uint32_t fourCC = 0;
  uint32_t rgbBitCount = 0;
  uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
  uint32_t caps1 = 0, caps2 = 0;
  bool hasDx10 = false;  // FourCC "DX10": the 20-byte extension header follows
  uint32_t dxgiFormat = 0;
  uint32_t resourceDimension = 0;
  uint32_t miscFlag = 0;
  uint32_t arraySize = 0;
  uint64_t dataOffset = 0;  // 128, or 148 with the DX10 header
  uint64_t fileSize = 0;
};

class DdsFile {
 public:
  // False when the file cannot be opened, is too short for its headers, or
  // lacks the magic "DDS ". Field values are not judged here.
  bool open(const char* path);
  const DdsHeaderInfo& header() const { return m_header; }
  // Reads size bytes at offset; false when the range leaves the file or the read fails.
  bool readAt(uint64_t offset, void* dst, uint64_t size) const;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> m_file;
  DdsHeaderInfo m_header;
};

}  // namespace nvtt
