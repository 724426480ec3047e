// Reading DDS files: the header fields as stored, and byte ranges of the data.
// Safe on untrusted input: every size and offset is 64-bit and checked against
// the file's real length before anything is allocated or read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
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

// One level of one face: its extent and where its bytes lie in the file.
struct DdsLevel {
  uint32_t width = 0, height = 0, depth = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

class DdsFile {
 public:
  // False when the file cannot be opened, is too short for its headers, lacks
  // the magic "DDS ", or has an empty extent (width or height 0, or depth 0
  // with DDSD_DEPTH). Other field values are not judged here.
  bool open(const char* path);
  const DdsHeaderInfo& header() const { return m_header; }
  // Reads size bytes at offset; false when the range leaves the file or the read fails.
  bool readAt(uint64_t offset, void* dst, uint64_t size) const;
  // Calls use with the size bytes at offset and returns its result; false
  // without calling it when the range leaves the file or cannot be read. A
  // large range is mapped rather than copied, so that use reads the file's
  // cached pages directly (on as many threads as it likes); the bytes are
  // valid only during the call.
  bool withBytes(uint64_t offset, uint64_t size, const std::function<bool(const void* bytes)>& use) const;

  // The texels as the loader maps them: 0..3 the InputFormat (BGRA8 for a
  // 32-bit RGB legacy format, 16F and 32F RGBA, R32F), 10 for BC6H unsigned,
  // -1 for anything else.
  int texelFormat() const;
  // Levels per face: the mip count with DDSD_MIPMAPCOUNT, else 1.
  uint32_t levelCount() const;
  // 6 for a cube map (DDSCAPS2_CUBEMAP), else 1; times the DX10 array size when above 1.
  uint64_t faceCount() const;
  // Level mip of face face, the faces following one another with all their
  // levels, largest first, each level half the one before (at least 1). False
  // for an index outside the chain, an unknown format, or when the faces with
  // all their levels do not fit in the file (truncated, or an absurd level count).
  bool level(uint64_t face, uint32_t mip, DdsLevel& out) const;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> m_file;
  DdsHeaderInfo m_header;
};

}  // namespace nvtt
