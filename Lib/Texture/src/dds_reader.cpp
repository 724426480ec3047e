// DdsFile: parses the headers once, then hands out checked byte ranges.
#include <nvtt/dds_reader.h>

#include <cstdint>
#include <cstring>

#include "dds_format.h"
#include "dds_layout.h"
#include "file_system.h"

namespace nvtt {

// State is cleared first and assigned only after every check has passed, so a failed open leaves
// the object closed even if an earlier file was open.
bool DdsFile::open(const char* path) {
  m_file.reset();
  m_header = DdsHeaderInfo();
  if (!path) return false;
  std::unique_ptr<std::FILE, Closer> file(openFile(path, "rb"));
  if (!file) return false;
  const int64_t end = fileLength(file.get());
  if (end < 0 || !seekFile(file.get(), 0)) return false;
  const uint64_t fileSize = uint64_t(end);
  // Together with the DX10 size check further down this keeps dataOffset at or below fileSize,
  // which the subtraction in level() relies on.
  if (fileSize < dds::kLegacyDataOffset) return false;

  uint32_t magic = 0;
  dds::Header h;
  if (std::fread(&magic, sizeof magic, 1, file.get()) != 1 || std::fread(&h, sizeof h, 1, file.get()) != 1)
    return false;
  if (magic != dds::kMagic) return false;

  DdsHeaderInfo info;
  info.size = h.size;
  info.flags = h.flags;
  info.height = h.height;
  info.width = h.width;
  info.pitchOrLinearSize = h.pitchOrLinearSize;
  info.depth = h.depth;
  info.mipMapCount = h.mipMapCount;
  info.pfSize = h.pf.size;
  info.pfFlags = h.pf.flags;
  info.fourCC = h.pf.fourCC;
  info.rgbBitCount = h.pf.rgbBitCount;
  info.rMask = h.pf.rBitMask;
  info.gMask = h.pf.gBitMask;
  info.bMask = h.pf.bBitMask;
  info.aMask = h.pf.aBitMask;
  info.caps1 = h.caps;
  info.caps2 = h.caps2;
  info.dataOffset = dds::kLegacyDataOffset;
  info.fileSize = fileSize;
  if (h.pf.fourCC == dds::kFourCCDx10) {
    dds::HeaderDx10 x;
    if (fileSize < dds::kDx10DataOffset || std::fread(&x, sizeof x, 1, file.get()) != 1) return false;
    info.hasDx10 = true;
    info.dxgiFormat = x.dxgiFormat;
    info.resourceDimension = x.resourceDimension;
    info.miscFlag = x.miscFlag;
    info.arraySize = x.arraySize;
    info.dataOffset = dds::kDx10DataOffset;
  }
  // Zero extents must be refused here: halved() never returns 0, so a width of 0 would later count
  // as one texel.
  if (info.width == 0 || info.height == 0 || ((info.flags & dds::DDSD_DEPTH) && info.depth == 0)) return false;

  m_header = info;
  m_file = std::move(file);
  return true;
}

bool DdsFile::readAt(uint64_t offset, void* dst, uint64_t size) const {
  // Comparing with the remaining bytes avoids forming offset + size, which could wrap. With a
  // 1000-byte file, offset 900 and size 200, 200 exceeds the remaining 100 and the read is
  // refused.
  if (!m_file || offset > m_header.fileSize || size > m_header.fileSize - offset) return false;
  if (size == 0) return true;
  if (!dst || !seekFile(m_file.get(), offset)) return false;
  return std::fread(dst, 1, size_t(size), m_file.get()) == size;
}

// The pointer given to use is valid only during the call, since the view or the copy is released
// on return. False means either that the bytes could not be supplied or that use itself returned
// false.
bool DdsFile::withBytes(uint64_t offset, uint64_t size, const std::function<bool(const void*)>& use) const {
  if (!m_file || offset > m_header.fileSize || size > m_header.fileSize - offset) return false;
  // Below this a copy costs less than setting up and tearing down a mapping.
  constexpr uint64_t kMapFrom = uint64_t(1) << 20;
  if (size >= kMapFrom) {
    if (const std::unique_ptr<FileView> view = FileView::map(m_file.get(), offset, size)) return use(view->data());
  }
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size_t(size) : 1]);
  return readAt(offset, bytes.get(), size) && use(bytes.get());
}

// Values 0 to 3 are the input formats texelBits() knows, 10 selects 16-byte blocks in level(), and
// -1 makes level() fail.
int DdsFile::texelFormat() const {
  const DdsHeaderInfo& h = m_header;
  if (h.fourCC == dds::kFourCCDx10) {
    switch (h.dxgiFormat) {
      case dds::DXGI_FORMAT_R16G16B16A16_FLOAT: return 1;
      case dds::DXGI_FORMAT_R32G32B32A32_FLOAT: return 2;
      case dds::DXGI_FORMAT_R32_FLOAT: return 3;
      case dds::DXGI_FORMAT_BC6H_UF16: return 10;
      default: return -1;
    }
  }
  if (h.pfFlags & dds::DDPF_FOURCC) {
    switch (h.fourCC) {
      case dds::D3DFMT_A16B16G16R16F: return 1;
      case dds::D3DFMT_A32B32G32R32F: return 2;
      case dds::D3DFMT_R32F: return 3;
      default: return -1;
    }
  }
  return h.rgbBitCount == 32 ? 0 : -1;
}

// A flagged count of 0 is passed on as it stands, and level() then refuses every mip.
uint32_t DdsFile::levelCount() const {
  return (m_header.flags & dds::DDSD_MIPMAPCOUNT) ? m_header.mipMapCount : 1;
}

// A cube with arraySize 2 has 12 faces; the product is 64-bit because six times a large arraySize
// exceeds 32 bits.
uint64_t DdsFile::faceCount() const {
  uint64_t faces = (m_header.caps2 & dds::DDSCAPS2_CUBEMAP) ? 6 : 1;
  if (m_header.hasDx10 && m_header.arraySize > 1) faces *= m_header.arraySize;
  return faces;
}

// Faces follow one another, each with its whole mip chain. For 4 x 4 texels of 64 bits and 3
// levels the chain is 128 + 32 + 8 = 168 bytes, so face 2, mip 1 starts 2 * 168 + 128 = 464 bytes
// after dataOffset. out is written only on success.
bool DdsFile::level(uint64_t face, uint32_t mip, DdsLevel& out) const {
  if (!m_file) return false;
  const int format = texelFormat();
  const uint32_t levels = levelCount();
  if (format < 0 || mip >= levels || face >= faceCount()) return false;
  const uint32_t depth = (m_header.flags & dds::DDSD_DEPTH) ? m_header.depth : 1;
  const dds::LevelLayout layout(format == 10 ? dds::LevelLayout::kBlock16 : dds::texelBits(format, m_header.rgbBitCount),
                                m_header.width, m_header.height, depth);
  uint64_t chain = 0, before = 0;
  if (!layout.chainBytes(levels, chain) || !layout.chainBytes(mip, before)) return false;
  uint64_t total = 0, start = 0;
  // Once the whole surface is known to fit in the file, the unchecked sum for start cannot
  // overflow, because face is below faceCount() and before is less than one chain.
  if (__builtin_mul_overflow(chain, faceCount(), &total) || total > m_header.fileSize - m_header.dataOffset)
    return false;
  start = m_header.dataOffset + face * chain + before;
  layout.extent(mip, out.width, out.height, out.depth);
  out.size = layout.levelBytes(mip);
  out.offset = start;
  return true;
}

}  // namespace nvtt
