// The Compressor: whole textures (process) and header-then-levels (outputHeader
// and compress). Levels are written as they are made, so at most the current
// level and the next one are held besides the input.
#include <nvtt/nvtt.h>

#include <algorithm>

#include "dds_writer.h"
#include "format_table.h"
#include "mipmap.h"
#include "options_private.h"

namespace nvtt {
namespace {

bool writeLevel(const FormatEntry& format, const Surface& level, std::FILE* file) {
  const float* planes[4] = {level.channel(0), level.channel(1), level.channel(2), level.channel(3)};
  return format.write(planes, level.width(), level.height(), file);
}

// The top level after the maximum extent: the largest side shrunk to the
// extent, the other in proportion (at least 1); never enlarged.
void topExtent(const InputOptions::Private& in, int& width, int& height) {
  width = in.width;
  height = in.height;
  const int largest = std::max(width, height);
  if (in.maxExtent > 0 && largest > in.maxExtent) {
    width = std::max(1, int(int64_t(width) * in.maxExtent / largest));
    height = std::max(1, int(int64_t(height) * in.maxExtent / largest));
  }
}

int levelCount(const InputOptions::Private& in, int width, int height) {
  if (!in.generateMipmaps) return 1;
  const int full = fullChainLength(width, height);
  return in.maxLevel < 0 ? full : std::min(full, std::max(1, in.maxLevel));
}

}  // namespace

Compressor::Compressor() {}
Compressor::~Compressor() {}

bool Compressor::process(const InputOptions& input, const CompressionOptions& compression,
                         const OutputOptions& output) const {
  const InputOptions::Private& in = input.impl();
  OutputOptions::Private& out = output.impl();
  auto fail = [&](Error e) {
    out.report(e);
    return false;
  };
  if (in.width <= 0 || in.height <= 0 || (in.type == TextureType_Cube && in.width != in.height))
    return fail(Error_InvalidInput);
  if (in.depth != 1 || in.arraySize != 1) return fail(Error_UnsupportedFeature);
  for (int face = 0; face < in.faceCount(); ++face)
    if (!in.image(face, 0)) return fail(Error_InvalidInput);
  const FormatEntry* format = findFormat(compression.impl());
  if (!format) return fail(Error_UnsupportedOutputFormat);

  FileDescription description;
  description.cube = in.type == TextureType_Cube;
  topExtent(in, description.width, description.height);
  description.levels = levelCount(in, description.width, description.height);
  description.format = format;
  description.container = out.container;
  const bool resized = description.width != in.width || description.height != in.height;

  std::FILE* file = std::fopen(out.fileName.c_str(), "wb");
  if (!file) return fail(Error_FileOpen);
  Error error = Error_FileWrite;
  bool ok = writeDdsHeader(file, description);
  for (int face = 0; ok && face < in.faceCount(); ++face) {
    Surface level;
    for (int mip = 0; ok && mip < description.levels; ++mip) {
      const int w = halvedExtent(description.width, mip), h = halvedExtent(description.height, mip);
      const std::vector<uint8_t>* given = resized && mip > 0 ? nullptr : in.image(face, mip);
      if (given) {
        ok = level.setImage(in.format, halvedExtent(in.width, mip),
                            halvedExtent(in.height, mip), 1, given->data());
        if (ok && mip == 0 && resized) level = boxResize(level, w, h);
      } else {
        level = boxResize(level, w, h);  // from the level above
      }
      if (!ok || level.isNull()) {
        error = Error_InvalidInput;
        ok = false;
      } else {
        ok = writeLevel(*format, level, file);
      }
    }
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = Error_FileWrite;
  }
  return ok || fail(error);
}

bool Compressor::outputHeader(TextureType type, int width, int height, int depth, int arraySize, int mipmapCount,
                              bool /*isNormalMap*/, const CompressionOptions& compression,
                              const OutputOptions& output) const {
  OutputOptions::Private& out = output.impl();
  auto fail = [&](Error e) {
    out.report(e);
    return false;
  };
  out.close();  // a header without all its levels stays as far as it got
  if (width <= 0 || height <= 0 || (type == TextureType_Cube && width != height) || mipmapCount < 1 ||
      mipmapCount > fullChainLength(width, height))
    return fail(Error_InvalidInput);
  if (depth != 1 || arraySize != 1) return fail(Error_UnsupportedFeature);
  const FormatEntry* format = findFormat(compression.impl());
  if (!format) return fail(Error_UnsupportedOutputFormat);

  FileDescription description;
  description.cube = type == TextureType_Cube;
  description.width = width;
  description.height = height;
  description.levels = mipmapCount;
  description.format = format;
  description.container = out.container;

  out.file = std::fopen(out.fileName.c_str(), "wb");
  if (!out.file) return fail(Error_FileOpen);
  if (!writeDdsHeader(out.file, description)) {
    out.close();
    return fail(Error_FileWrite);
  }
  out.declared = DeclaredLayout{format, width, height, description.cube ? 6 : 1, mipmapCount, 0};
  return true;
}

bool Compressor::compress(int width, int height, int depth, int face, int mipmap, const float* rgba,
                          const CompressionOptions& compression, const OutputOptions& output) const {
  OutputOptions::Private& out = output.impl();
  auto fail = [&](Error e) {
    out.report(e);
    return false;
  };
  // Each call fills the next face level that the header declared, in file order.
  DeclaredLayout& d = out.declared;
  if (!out.file || !rgba || findFormat(compression.impl()) != d.format) return fail(Error_InvalidInput);
  const int expectedFace = d.next / d.levels, expectedLevel = d.next % d.levels;
  if (face != expectedFace || mipmap != expectedLevel || depth != 1 || width != halvedExtent(d.width, mipmap) ||
      height != halvedExtent(d.height, mipmap))
    return fail(Error_InvalidInput);

  const size_t plane = size_t(width) * size_t(height);
  const float* planes[4] = {rgba, rgba + plane, rgba + 2 * plane, rgba + 3 * plane};
  if (!d.format->write(planes, width, height, out.file)) {
    out.close();
    return fail(Error_FileWrite);
  }
  if (++d.next == d.faces * d.levels && !out.close()) return fail(Error_FileWrite);
  return true;
}

}  // namespace nvtt
