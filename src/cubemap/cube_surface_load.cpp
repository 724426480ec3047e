// Loading one mip level of a cube map DDS file (Microsoft's published DDS
// layout: magic, 124-byte header, optional 20-byte DX10 header, then each face
// with all its levels from the largest down).
#include <nvtt/dds_reader.h>

#include <climits>
#include <string>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

namespace nvtt2 {

namespace {

constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;

bool hasDdsExtension(const char* fileName) {
  const std::string name(fileName);
  const size_t separator = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return false;
  if (dot == 0) return false;  // a leading dot names a file, not an extension
  return name.compare(dot, std::string::npos, ".dds") == 0;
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
  // The reader maps the pixel format and lays out the faces' levels, checked
  // against the file's length; BC6H and other formats are not read as faces.
  const int format = file.texelFormat();
  if (format < nvtt::InputFormat_BGRA_8UB || format > nvtt::InputFormat_R_32F) return false;
  nvtt::DdsLevel levels[6];
  for (int f = 0; f < 6; f++)
    if (!file.level(uint64_t(f), uint32_t(mip), levels[f])) return false;
  const uint32_t edge = levels[0].width;
  if (edge > uint32_t(INT_MAX)) return false;

  Surface faces[6];
  for (int f = 0; f < 6; f++) {
    // Converted straight from the file's bytes: no copy of a level on one thread.
    const auto convert = [&](const void* bytes) {
      return faces[f].setImage(nvtt::InputFormat(format), int(edge), int(edge), 1, bytes);
    };
    if (!file.withBytes(levels[f].offset, levels[f].size, convert)) return false;
  }

  m->setEdgeLength(edge);
  for (int f = 0; f < 6; f++) m->face[f] = faces[f];
  return true;
}

}  // namespace nvtt2
