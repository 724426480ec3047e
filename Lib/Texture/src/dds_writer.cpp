/*
 * Builds the DDS headers in a byte buffer and writes them with one fwrite. ddsHeaderBytes()
 * derives the fields from the FileDescription and its FormatEntry, whose pointer must be set;
 * writeDdsHeader() calls it with a stack buffer that holds the longest case. The returned count,
 * 128 or 148, is also where the reader looks for the first texel.
 */
#include "dds_writer.h"

#include <cstring>

#include "dds_format.h"

namespace nvtt {

size_t ddsHeaderBytes(const FileDescription& d, uint8_t* out) {
  using namespace dds;
  const FormatEntry& format = *d.format;
  // BC6H has no legacy FourCC: such a file is written with the DX10 header whatever the container says.
  const bool dx10 = d.container == Container_DDS10 || format.legacyFourCC == 0;

  Header h;
  // Fields not set below, such as the channel masks and reserved words, reach the file as 0.
  std::memset(&h, 0, sizeof h);
  h.size = sizeof(Header);
  h.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  h.flags |= format.blockCompressed() ? DDSD_LINEARSIZE : DDSD_PITCH;
  if (d.levels > 1) h.flags |= DDSD_MIPMAPCOUNT;
  h.height = uint32_t(d.height);
  h.width = uint32_t(d.width);
  // A 100-texel row at 64 bits gives 800 bytes; a 100 x 50 BC6H level gives 25 * 13 blocks * 16 =
  // 5200.
  h.pitchOrLinearSize = uint32_t(format.blockCompressed() ? format.levelBytes(d.width, d.height)
                                                          : (uint64_t(format.bitsPerTexel) * d.width + 7) / 8);
  h.mipMapCount = uint32_t(d.levels);
  h.pf.size = sizeof(PixelFormat);
  h.pf.flags = DDPF_FOURCC;
  h.pf.fourCC = dx10 ? kFourCCDx10 : format.legacyFourCC;
  h.caps = DDSCAPS_TEXTURE;
  if (d.levels > 1) h.caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
  if (d.cube) {
    h.caps |= DDSCAPS_COMPLEX;
    h.caps2 = DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES;
  }

  const uint32_t magic = kMagic;
  std::memcpy(out, &magic, sizeof magic);
  std::memcpy(out + sizeof magic, &h, sizeof h);
  if (dx10) {
    HeaderDx10 x;
    x.dxgiFormat = format.dxgiFormat;
    x.resourceDimension = DDS_DIMENSION_TEXTURE2D;
    x.miscFlag = d.cube ? DDS_RESOURCE_MISC_TEXTURECUBE : 0;
    // Counts cubes, not faces, when the cube flag is set: one cube is 1, not 6.
    x.arraySize = 1;
    x.miscFlags2 = 0;
    std::memcpy(out + kLegacyDataOffset, &x, sizeof x);
    return kDx10DataOffset;
  }
  return kLegacyDataOffset;
}

bool writeDdsHeader(std::FILE* file, const FileDescription& description) {
  uint8_t bytes[kMaxDdsHeaderBytes];
  const size_t size = ddsHeaderBytes(description, bytes);
  return std::fwrite(bytes, 1, size, file) == size;
}

}  // namespace nvtt
