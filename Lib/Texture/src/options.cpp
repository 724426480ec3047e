// The option classes: plain settings, checked where they are given.
#include <nvtt/nvtt.h>

#include <cstring>

#include "options_private.h"
#include "parallel.h"

namespace nvtt {

const char* errorString(Error e) {
  switch (e) {
    case Error_Unknown: return "Unknown error";
    case Error_InvalidInput: return "Invalid input";
    case Error_UnsupportedFeature: return "Unsupported feature";
    case Error_FileOpen: return "Cannot open the output file";
    case Error_FileWrite: return "Cannot write the output file";
    case Error_UnsupportedOutputFormat: return "Unsupported output format";
  }
  // Reached for a value that is none of the enumerators above, so the caller gets a string and not
  // null.
  return "Unknown error";
}

InputOptions::InputOptions() : m(new Private) {}
InputOptions::~InputOptions() { delete m; }

// Stored images were checked against the former layout, so they are dropped here even when the new
// values are the same; call this before setMipmapData. The extents are stored unchecked, and
// setMipmapData refuses data while width or height is not positive or depth is not 1.
void InputOptions::setTextureLayout(TextureType type, int width, int height, int depth, int arraySize) {
  m->type = type;
  m->width = width;
  m->height = height;
  m->depth = depth;
  m->arraySize = arraySize;
  m->images.clear();
}

void InputOptions::setFormat(InputFormat format) {
  // Data given in another format no longer describes its texels.
  if (format != m->format) m->images.clear();
  m->format = format;
}

void InputOptions::setMipmapGeneration(bool enabled, int maxLevel) {
  m->generateMipmaps = enabled;
  m->maxLevel = maxLevel;
}

void InputOptions::setMaxExtents(int extent) { m->maxExtent = extent; }

bool InputOptions::setMipmapData(const void* data, int width, int height, int depth, int face, int mipmap) {
  const Private& p = *m;
  if (!data || p.width <= 0 || p.height <= 0 || p.depth != 1 || depth != 1) return false;
  // An 8 x 4 layout has four levels, so mipmap runs from 0 to 3. A cube takes faces 0 to 5, other
  // types just face 0.
  if (face < 0 || face >= p.faceCount() || mipmap < 0 || mipmap >= fullChainLength(p.width, p.height)) return false;
  // Sides halve rounding down and stop at 1: for a 5 x 3 layout, level 1 must be 2 x 1 and level 2
  // must be 1 x 1.
  if (width != halvedExtent(p.width, mipmap) || height != halvedExtent(p.height, mipmap)) return false;
  size_t texelBytes = 0;
  switch (p.format) {
    case InputFormat_BGRA_8UB: texelBytes = 4; break;
    case InputFormat_RGBA_16F: texelBytes = 8; break;
    case InputFormat_RGBA_32F: texelBytes = 16; break;
    case InputFormat_R_32F: texelBytes = 4; break;
    default: return false;
  }
  const size_t bytes = size_t(width) * size_t(height) * texelBytes;
  // The texels are copied before the call returns, so the caller may free data afterwards. Giving
  // the same face and level again overwrites the earlier image.
  parallelCopy(data, bytes, m->images[{face, mipmap}].reset(bytes));
  return true;
}

CompressionOptions::CompressionOptions() : m(new Private) {}
CompressionOptions::~CompressionOptions() { delete m; }

void CompressionOptions::setFormat(Format format) { m->format = format; }
void CompressionOptions::setPixelType(PixelType pixelType) { m->pixelType = pixelType; }

void CompressionOptions::setPixelFormat(uint8_t rsize, uint8_t gsize, uint8_t bsize, uint8_t asize) {
  m->bits[0] = rsize;
  m->bits[1] = gsize;
  m->bits[2] = bsize;
  m->bits[3] = asize;
}

OutputOptions::OutputOptions() : m(new Private) {}

OutputOptions::~OutputOptions() {
  // The body holds a bare FILE pointer and has no destructor that closes it, so deleting it first
  // would leak an open file.
  m->close();
  delete m;
}

void OutputOptions::setFileName(const char* fileName) {
  m->close();  // a header written for the former name stays as it is
  m->fileName = fileName ? fileName : "";
}

void OutputOptions::setContainer(Container container) { m->container = container; }
// The handler is not owned and must outlive the reports made through it.
void OutputOptions::setErrorHandler(ErrorHandler* errorHandler) { m->handler = errorHandler; }

}  // namespace nvtt
