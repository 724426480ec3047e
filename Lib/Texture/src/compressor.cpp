// The Compressor: whole textures (process) and header-then-levels (outputHeader
// and compress). Levels are handed to the writer as they are made; besides the
// input, the current level, the next one and the writer's bounded queue are held;
// a regular file is instead mapped face by face and the levels encoded into it.
#include <nvtt/nvtt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "dds_writer.h"
#include "file_system.h"
#include "format_table.h"
#include "level_writer.h"
#include "mapped_output.h"
#include "mipmap.h"
#include "options_private.h"
#include "parallel.h"

namespace nvtt {
namespace {

// The encoded bytes of a level, in a buffer left unset until the encoder's
// threads fill it.
std::unique_ptr<uint8_t[]> encodeLevel(const FormatEntry& format, const float* const planes[4], int width,
                                       int height) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(format.levelBytes(width, height))]);
  format.encode(planes, width, height, bytes.get());
  return bytes;
}

void writeLevel(LevelWriter& writer, const FormatEntry& format, const Surface& level) {
  const float* planes[4] = {level.channel(0), level.channel(1), level.channel(2), level.channel(3)};
  writer.put(encodeLevel(format, planes, level.width(), level.height()),
             size_t(format.levelBytes(level.width(), level.height())));
}

// A level of a mapped face whose texels are stored one by one: copied as given,
// or encoded from its planes.
struct TexelRun {
  uint8_t* out;  // the level's first byte in the mapped face
  size_t texels;
  const uint8_t* given;  // the stored texels as given, or null
  const float* planes[4];
};

// The levels of a face in one loop over their bytes, which follow each other in
// the file: a loop per level would leave each small level to one thread.
void writeRuns(const FormatEntry& format, const std::vector<TexelRun>& runs) {
  if (runs.empty()) return;
  const size_t texelBytes = format.bitsPerTexel / 8;
  size_t texels = 0;
  for (const TexelRun& run : runs) texels += run.texels;
  parallelForStored(runs.front().out, texels, texelBytes, [&](size_t begin, size_t end) {
    size_t first = 0;  // the run's first texel in the face
    for (const TexelRun& run : runs) {
      const size_t from = std::max(begin, first), to = std::min(end, first + run.texels);
      if (from < to) {
        if (run.given)
          std::memcpy(run.out + (from - first) * texelBytes, run.given + (from - first) * texelBytes,
                      (to - from) * texelBytes);
        else
          format.encodeTexels(run.planes, from - first, to - first, run.out);
      }
      first += run.texels;
    }
  });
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

// The last block-compressed level that compress made, with a copy of the
// texels it came from. A face level is often written twice in a row, on its
// own and into its cube, and the block encoder is by far the dearest step; the
// same texels (compared bit for bit) give the same bytes.
class LastEncoded {
 public:
  std::shared_ptr<const uint8_t[]> encode(const FormatEntry& format, const float* rgba, int width, int height) {
    const size_t floats = 4 * size_t(width) * size_t(height);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (bytes_ && format_ == &format && width_ == width && height_ == height &&
          std::memcmp(texels_.data(), rgba, floats * sizeof(float)) == 0)
        return bytes_;
    }
    const size_t plane = size_t(width) * size_t(height);
    const float* planes[4] = {rgba, rgba + plane, rgba + 2 * plane, rgba + 3 * plane};
    std::shared_ptr<const uint8_t[]> bytes(encodeLevel(format, planes, width, height).release(),
                                           std::default_delete<const uint8_t[]>());
    if (format.blockCompressed()) {
      std::lock_guard<std::mutex> lock(mutex_);
      texels_.assign(rgba, rgba + floats);
      format_ = &format;
      width_ = width;
      height_ = height;
      bytes_ = bytes;
    }
    return bytes;
  }

 private:
  std::mutex mutex_;
  std::vector<float> texels_;
  const FormatEntry* format_ = nullptr;
  int width_ = 0, height_ = 0;
  std::shared_ptr<const uint8_t[]> bytes_;
};

LastEncoded lastEncoded;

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

  // The file's layout is known before any level is made: a regular file is
  // sized at once and its levels encoded straight into its mapped pages.
  uint8_t header[kMaxDdsHeaderBytes];
  const size_t headerBytes = ddsHeaderBytes(description, header);
  uint64_t chainBytes = 0;
  for (int mip = 0; mip < description.levels; ++mip)
    chainBytes += format->levelBytes(halvedExtent(description.width, mip), halvedExtent(description.height, mip));
  const uint64_t fileBytes = headerBytes + chainBytes * uint64_t(in.faceCount());
  std::unique_ptr<MappedOutput> mapped = MappedOutput::create(out.fileName.c_str(), fileBytes);
  std::FILE* file = mapped ? nullptr : openFile(out.fileName.c_str(), "wb");
  if (!mapped && !file) return fail(Error_FileOpen);
  Error error = Error_FileWrite;
  bool ok = mapped || std::fwrite(header, 1, headerBytes, file) == headerBytes;
  uint64_t written = 0;  // bytes of the mapped file in place
  {
    Surface top;  // the given top level, when it is filtered to the maximum extent
    std::unique_ptr<LevelWriter> writer(file ? new LevelWriter(file, threadCount() > 1) : nullptr);
    // The levels of the face being written; each face refills the planes of the one before.
    std::vector<Surface> levels(size_t(description.levels));
    // Stored texels of a mapped face are written once all its levels are made.
    const bool byTexel = mapped && !format->blockCompressed();
    std::vector<TexelRun> runs;
    for (int face = 0; ok && face < in.faceCount(); ++face) {
      uint8_t* cursor = nullptr;  // where the next level goes in the mapped face
      if (mapped) {
        const uint64_t begin = face == 0 ? 0 : written;
        cursor = mapped->window(begin, headerBytes + chainBytes * uint64_t(face + 1), !format->blockCompressed());
        if (!cursor) {
          ok = false;
          break;
        }
        if (face == 0) {
          std::memcpy(cursor, header, headerBytes);
          cursor += headerBytes;
          written = headerBytes;
        }
      }
      runs.clear();
      ImageView above;  // the latest level, which the next is filtered from
      for (int mip = 0; ok && mip < description.levels; ++mip) {
        const int w = halvedExtent(description.width, mip), h = halvedExtent(description.height, mip);
        const size_t bytes = size_t(format->levelBytes(w, h));
        Surface& level = levels[size_t(mip)];
        const PackedImage* given = resized && mip > 0 ? nullptr : in.image(face, mip);
        if (given) {
          const int gw = halvedExtent(in.width, mip), gh = halvedExtent(in.height, mip);
          // Float texels stored as given need no conversion: the input is written and filtered as it is.
          if (mip == 0 && !resized && format->storesRgba32f && in.format == InputFormat_RGBA_32F &&
              given->size() == format->levelBytes(gw, gh)) {
            if (byTexel) {
              runs.push_back(TexelRun{cursor, size_t(gw) * size_t(gh), given->data(), {}});
              cursor += bytes;
            } else {
              writer->putBorrowed(given->data(), given->size());
              ok = !writer->failed();
            }
            above = ImageView::rgba32f(given->data(), gw, gh);
            continue;
          }
          if (mip == 0 && resized) {
            ok = top.setImage(in.format, gw, gh, 1, given->data()) && boxResize(ImageView::planes(top), w, h, level);
          } else {
            ok = level.setImage(in.format, gw, gh, 1, given->data());
          }
        } else {
          ok = boxResize(above, w, h, level);  // from the level above
        }
        if (!ok) {
          error = Error_InvalidInput;
        } else {
          above = ImageView::planes(level);
          const float* planes[4] = {level.channel(0), level.channel(1), level.channel(2), level.channel(3)};
          if (byTexel) {
            runs.push_back(
                TexelRun{cursor, size_t(w) * size_t(h), nullptr, {planes[0], planes[1], planes[2], planes[3]}});
            cursor += bytes;
          } else if (mapped) {
            format->encode(planes, w, h, cursor);
            cursor += bytes;
            written += bytes;
          } else {
            writeLevel(*writer, *format, level);
            ok = !writer->failed();
          }
        }
      }
      // A failed level keeps the ones before it.
      writeRuns(*format, runs);
      for (const TexelRun& run : runs) written += run.texels * (format->bitsPerTexel / 8);
    }
    if (writer && !writer->finish() && ok) ok = false;
  }
  if (mapped) {
    // A failed level keeps what was complete before it, as the stream does.
    if (!mapped->finish(ok ? fileBytes : written) && ok) {
      ok = false;
      error = Error_FileWrite;
    }
  } else if (std::fclose(file) != 0 && ok) {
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

  out.file = openFile(out.fileName.c_str(), "wb");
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

  const size_t size = size_t(d.format->levelBytes(width, height));
  if (std::fwrite(lastEncoded.encode(*d.format, rgba, width, height).get(), 1, size, out.file) != size) {
    out.close();
    return fail(Error_FileWrite);
  }
  if (++d.next == d.faces * d.levels && !out.close()) return fail(Error_FileWrite);
  return true;
}

}  // namespace nvtt
