// Loading one mip level of a cube map DDS file (Microsoft's published DDS
// layout: magic, 124-byte header, optional 20-byte DX10 header, then each face
// with all its levels from the largest down).
#include <nvtt/dds_reader.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

namespace nvtt2 {

namespace {

constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_DEPTH = 0x800000;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;

constexpr uint32_t DXGI_FORMAT_R32G32B32A32_FLOAT = 2;
constexpr uint32_t DXGI_FORMAT_R16G16B16A16_FLOAT = 10;
constexpr uint32_t DXGI_FORMAT_R32_FLOAT = 41;
constexpr uint32_t D3DFMT_A16B16G16R16F = 113;
constexpr uint32_t D3DFMT_R32F = 114;
constexpr uint32_t D3DFMT_A32B32G32R32F = 116;

bool hasDdsExtension(const char* fileName) {
  const std::string name(fileName);
  const size_t separator = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return false;
  if (dot == 0) return false;  // a leading dot names a file, not an extension
  return name.compare(dot, std::string::npos, ".dds") == 0;
}

// Input format of the texels, or -1 when the loader does not read them.
int inputFormat(const nvtt::DdsHeaderInfo& h) {
  if (h.hasDx10) {
    switch (h.dxgiFormat) {
      case DXGI_FORMAT_R16G16B16A16_FLOAT: return nvtt::InputFormat_RGBA_16F;
      case DXGI_FORMAT_R32G32B32A32_FLOAT: return nvtt::InputFormat_RGBA_32F;
      case DXGI_FORMAT_R32_FLOAT: return nvtt::InputFormat_R_32F;
      default: return -1;
    }
  }
  if (h.pfFlags & DDPF_FOURCC) {
    switch (h.fourCC) {
      case D3DFMT_A16B16G16R16F: return nvtt::InputFormat_RGBA_16F;
      case D3DFMT_A32B32G32R32F: return nvtt::InputFormat_RGBA_32F;
      case D3DFMT_R32F: return nvtt::InputFormat_R_32F;
      default: return -1;
    }
  }
  return h.rgbBitCount == 32 ? nvtt::InputFormat_BGRA_8UB : -1;
}

uint32_t halved(uint32_t extent, uint32_t times) {
  return times >= 32 ? 1u : (extent >> times ? extent >> times : 1u);
}

// Byte size of level m; false when it does not fit 64 bits.
bool levelBytes(uint64_t bitsPerTexel, uint32_t w, uint32_t h, uint32_t d, uint32_t m, uint64_t& bytes) {
  const uint64_t row = (bitsPerTexel * halved(w, m) + 7) / 8;
  uint64_t area = 0;
  return !__builtin_mul_overflow(row, uint64_t(halved(h, m)), &area) &&
         !__builtin_mul_overflow(area, uint64_t(halved(d, m)), &bytes);
}

// Sum of the byte sizes of levels 0 to count - 1. Once every extent is 1 the
// levels all have one size, so absurd counts cost no time.
bool chainBytes(uint64_t bitsPerTexel, uint32_t w, uint32_t h, uint32_t d, uint64_t count, uint64_t& total) {
  total = 0;
  for (uint32_t m = 0; m < count; m++) {
    uint64_t bytes = 0;
    if (!levelBytes(bitsPerTexel, w, h, d, m, bytes)) return false;
    if (halved(w, m) == 1 && halved(h, m) == 1 && halved(d, m) == 1) {
      uint64_t rest = 0;
      return !__builtin_mul_overflow(bytes, count - m, &rest) && !__builtin_add_overflow(total, rest, &total);
    }
    if (__builtin_add_overflow(total, bytes, &total)) return false;
  }
  return true;
}

}  // namespace

bool CubeSurface::load(const char* fileName, int mip) {
  if (!fileName || !hasDdsExtension(fileName) || mip < 0) return false;

  nvtt::DdsFile file;
  if (!file.open(fileName)) return false;
  const nvtt::DdsHeaderInfo& h = file.header();
  if (h.size != 124 || !(h.flags & DDSD_HEIGHT) || !(h.flags & DDSD_WIDTH) || h.pfSize != 32 ||
      !(h.caps1 & DDSCAPS_TEXTURE))
    return false;
  if (!(h.caps2 & DDSCAPS2_CUBEMAP)) return false;
  if (h.width != h.height || h.width == 0) return false;
  const uint64_t levels = (h.flags & DDSD_MIPMAPCOUNT) ? h.mipMapCount : 1;
  if (uint64_t(mip) >= levels) return false;

  const int format = inputFormat(h);
  if (format < 0) return false;
  const uint64_t bitsPerTexel = format == nvtt::InputFormat_RGBA_16F   ? 64
                                : format == nvtt::InputFormat_RGBA_32F ? 128
                                : format == nvtt::InputFormat_R_32F    ? 32
                                                                       : h.rgbBitCount;
  const uint32_t depth = (h.flags & DDSD_DEPTH) ? h.depth : 1;
  if (depth == 0) return false;  // a level of no bytes could not fill a face

  const uint32_t edge = halved(h.width, uint32_t(mip));
  if (edge > uint32_t(INT_MAX)) return false;
  uint64_t faceStride = 0, levelOffset = 0, size = 0;
  if (!chainBytes(bitsPerTexel, h.width, h.height, depth, levels, faceStride) ||
      !chainBytes(bitsPerTexel, h.width, h.height, depth, uint64_t(mip), levelOffset) ||
      !levelBytes(bitsPerTexel, h.width, h.height, depth, uint32_t(mip), size))
    return false;
  // The last face's level must lie inside the file before anything is allocated.
  uint64_t lastStart = 0, lastEnd = 0;
  if (__builtin_mul_overflow(faceStride, uint64_t(5), &lastStart) ||
      __builtin_add_overflow(lastStart, h.dataOffset + levelOffset, &lastStart) ||
      __builtin_add_overflow(lastStart, size, &lastEnd) || lastEnd > h.fileSize)
    return false;

  std::vector<unsigned char> buffer(size);
  Surface faces[6];
  for (int f = 0; f < 6; f++) {
    const uint64_t start = h.dataOffset + uint64_t(f) * faceStride + levelOffset;
    if (!file.readAt(start, buffer.data(), size)) return false;
    if (!faces[f].setImage(nvtt::InputFormat(format), int(edge), int(edge), 1, buffer.data())) return false;
  }

  m->setEdgeLength(edge);
  for (int f = 0; f < 6; f++) m->face[f] = faces[f];
  return true;
}

}  // namespace nvtt2
