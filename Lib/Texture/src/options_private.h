// The bodies behind the public option classes.
#pragma once

#include <nvtt/nvtt.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nvtt {

struct FormatEntry;

// Levels of a full chain for a top level of this extent: 1 + floor(log2(largest side)).
inline int fullChainLength(int width, int height) {
  int levels = 1;
  for (int edge = width > height ? width : height; edge > 1; edge >>= 1) ++levels;
  return levels;
}

inline int halvedExtent(int extent, int times) {
  const int v = times >= 31 ? 0 : extent >> times;
  return v > 0 ? v : 1;
}

// Packed texels as given, in a buffer that the copy fills (no zeroing first:
// a large one would be touched twice, the first time on one thread). Written
// once and read once in order, it is left in small pages: asking for huge ones
// made the copy of a 2048 sky several times slower.
class PackedImage {
 public:
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  // Room for size bytes, reusing the buffer when it already has that size.
  uint8_t* reset(size_t size) {
    if (size != size_ || !bytes_) bytes_.reset(new uint8_t[size > 0 ? size : 1]);
    size_ = size;
    return bytes_.get();
  }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

struct InputOptions::Private {
  TextureType type = TextureType_2D;
  int width = 0, height = 0, depth = 1, arraySize = 1;
  InputFormat format = InputFormat_BGRA_8UB;
  bool generateMipmaps = true;
  int maxLevel = -1;
  int maxExtent = 0;
  std::map<std::pair<int, int>, PackedImage> images;  // (face, level) -> packed texels

  int faceCount() const { return type == TextureType_Cube ? 6 : 1; }
  const PackedImage* image(int face, int level) const {
    auto it = images.find({face, level});
    return it == images.end() ? nullptr : &it->second;
  }
};

struct CompressionOptions::Private {
  Format format = Format_RGB;
  PixelType pixelType = PixelType_UnsignedNorm;
  uint8_t bits[4] = {8, 8, 8, 8};
};

// What outputHeader declared, so that each later compress can be checked
// against the slot it fills.
struct DeclaredLayout {
  const FormatEntry* format = nullptr;
  int width = 0, height = 0, faces = 0, levels = 0;
  int next = 0;  // index of the next face level, face-major
};

struct OutputOptions::Private {
  std::string fileName;
  Container container = Container_DDS;
  ErrorHandler* handler = nullptr;
  std::FILE* file = nullptr;  // open between outputHeader and the last compress
  DeclaredLayout declared;

  void report(Error e) const {
    if (handler) handler->error(e);
  }
  // Closes the open file; false when the close fails (the buffered tail was not written).
  bool close() {
    if (!file) return true;
    const bool ok = std::fclose(file) == 0;
    file = nullptr;
    return ok;
  }
};

}  // namespace nvtt
