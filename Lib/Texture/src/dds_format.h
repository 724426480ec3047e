// On-disk DDS structures and constants, as the public DDS documentation
// (DDS_HEADER, DDS_PIXELFORMAT, DDS_HEADER_DXT10) gives them. Little-endian.
#pragma once

#include <cstdint>

namespace nvtt {
namespace dds {

#pragma pack(push, 1)
// The packed structs go through fread in the reader and memcpy in the writer as raw bytes, so
// field order and widths are the file format itself; nothing converts the byte order.
struct PixelFormat {
  uint32_t size;
  uint32_t flags;
  uint32_t fourCC;
  uint32_t rgbBitCount;
  uint32_t rBitMask, gBitMask, bBitMask, aBitMask;
};

struct Header {
  uint32_t size;
  uint32_t flags;
  uint32_t height;
  uint32_t width;
  // Bytes of one row with DDSD_PITCH, or of the whole top level with DDSD_LINEARSIZE.
  uint32_t pitchOrLinearSize;
  uint32_t depth;
  uint32_t mipMapCount;
  uint32_t reserved1[11];
  PixelFormat pf;
  uint32_t caps, caps2, caps3, caps4;
  uint32_t reserved2;
};

struct HeaderDx10 {
  uint32_t dxgiFormat;
  uint32_t resourceDimension;
  uint32_t miscFlag;
  uint32_t arraySize;
  uint32_t miscFlags2;
};
#pragma pack(pop)

// The data offsets below are built from these sizes, so a stray field would shift every texel
// read; the build stops instead.
static_assert(sizeof(PixelFormat) == 32, "DDS_PIXELFORMAT is 32 bytes");
static_assert(sizeof(Header) == 124, "DDS_HEADER is 124 bytes");
static_assert(sizeof(HeaderDx10) == 20, "DDS_HEADER_DXT10 is 20 bytes");

// The first character lands in the lowest byte, so a little-endian load of the file's four bytes
// compares equal: 'D', 'D', 'S', ' ' gives 0x20534444. Going through uint8_t keeps a negative char
// from spreading its sign bits over the others.
constexpr uint32_t makeFourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t kMagic = makeFourCC('D', 'D', 'S', ' ');
constexpr uint32_t kFourCCDx10 = makeFourCC('D', 'X', '1', '0');
// Texels start after 4 + 124 = 128 bytes in a legacy file and after 128 + 20 = 148 with the DX10
// header.
constexpr uint64_t kLegacyDataOffset = 4 + sizeof(Header);
constexpr uint64_t kDx10DataOffset = kLegacyDataOffset + sizeof(HeaderDx10);

// Header flags
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDSD_DEPTH = 0x800000;

// Pixel-format flags
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;

// Caps
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;  // +x, -x, +y, -y, +z, -z

// Legacy FourCCs of the float formats (D3DFORMAT values)
constexpr uint32_t D3DFMT_A16B16G16R16F = 113;
constexpr uint32_t D3DFMT_R32F = 114;
constexpr uint32_t D3DFMT_A32B32G32R32F = 116;

// DXGI formats
constexpr uint32_t DXGI_FORMAT_R32G32B32A32_FLOAT = 2;
constexpr uint32_t DXGI_FORMAT_R16G16B16A16_FLOAT = 10;
constexpr uint32_t DXGI_FORMAT_R32_FLOAT = 41;
constexpr uint32_t DXGI_FORMAT_BC6H_UF16 = 95;

constexpr uint32_t DDS_DIMENSION_TEXTURE2D = 3;
constexpr uint32_t DDS_RESOURCE_MISC_TEXTURECUBE = 0x4;

}  // namespace dds
}  // namespace nvtt
