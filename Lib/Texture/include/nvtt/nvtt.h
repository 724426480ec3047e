// Public interface of the texture library: the compression interface (options,
// Compressor, ErrorHandler, errorString) and the float Surface.
//
// Safe on untrusted input: nothing here reads outside files; the DDS reader
// (nvtt/dds_reader.h) is the only part that does.
#pragma once

#include <cstdint>

namespace nvtt {

enum TextureType {
  TextureType_2D = 0,
  TextureType_Cube = 1,
};

enum InputFormat {
  InputFormat_BGRA_8UB = 0,  // 8-bit B, G, R, A per texel
  InputFormat_RGBA_16F = 1,  // IEEE half R, G, B, A per texel
  InputFormat_RGBA_32F = 2,  // float R, G, B, A per texel
  InputFormat_R_32F = 3,     // float R per texel
};

enum Format {
  Format_RGB = 0,  // uncompressed; the pixel type and format say how
  Format_RGBA = Format_RGB,
  Format_BC6 = 10,  // BC6H, unsigned half floats
};

enum PixelType {
  PixelType_UnsignedNorm = 0,
  PixelType_Float = 4,
};

enum Container {
  Container_DDS = 0,  // legacy header (FourCC for float formats)
  Container_DDS10 = 1,  // DX10 extension header
};

enum Error {
  Error_Unknown = 0,
  Error_InvalidInput,
  Error_UnsupportedFeature,
  Error_FileOpen,
  Error_FileWrite,
  Error_UnsupportedOutputFormat,
};

const char* errorString(Error e);

struct ErrorHandler {
  virtual ~ErrorHandler() {}
  virtual void error(Error e) = 0;
};

class InputOptions {
 public:
  InputOptions();
  ~InputOptions();
  InputOptions(const InputOptions&) = delete;
  InputOptions& operator=(const InputOptions&) = delete;

  // Drops any mipmap data given before.
  void setTextureLayout(TextureType type, int width, int height, int depth = 1, int arraySize = 1);
  // A change of format drops the mipmap data given before.
  void setFormat(InputFormat format);
  // maxLevel: the largest number of levels to make (-1: down to 1 x 1).
  void setMipmapGeneration(bool enabled, int maxLevel = -1);
  // The largest side of the top level is shrunk to at most this extent (0: no limit).
  void setMaxExtents(int extent);
  // Copies the data. False for a face, level or size that does not fit the layout.
  bool setMipmapData(const void* data, int width, int height, int depth = 1, int face = 0, int mipmap = 0);

  struct Private;
  Private& impl() const { return *m; }

 private:
  Private* m;
};

class CompressionOptions {
 public:
  CompressionOptions();
  ~CompressionOptions();
  CompressionOptions(const CompressionOptions&) = delete;
  CompressionOptions& operator=(const CompressionOptions&) = delete;

  void setFormat(Format format);
  void setPixelType(PixelType pixelType);
  void setPixelFormat(uint8_t rsize, uint8_t gsize, uint8_t bsize, uint8_t asize);

  struct Private;
  Private& impl() const { return *m; }

 private:
  Private* m;
};

class OutputOptions {
 public:
  OutputOptions();
  ~OutputOptions();  // closes the file that outputHeader opened
  OutputOptions(const OutputOptions&) = delete;
  OutputOptions& operator=(const OutputOptions&) = delete;

  void setFileName(const char* fileName);
  void setContainer(Container container);
  void setErrorHandler(ErrorHandler* errorHandler);

  struct Private;
  Private& impl() const { return *m; }

 private:
  Private* m;
};

class Compressor {
 public:
  Compressor();
  ~Compressor();
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  // Writes the whole texture: header, then each face with all its levels.
  bool process(const InputOptions& input, const CompressionOptions& compression, const OutputOptions& output) const;

  // Writes a header; each later compress with the same output options appends
  // one face level, in call order, to the same file.
  bool outputHeader(TextureType type, int width, int height, int depth, int arraySize, int mipmapCount,
                    bool isNormalMap, const CompressionOptions& compression, const OutputOptions& output) const;
  // rgba: four planes (R, G, B, A) of width x height x depth floats each.
  bool compress(int width, int height, int depth, int face, int mipmap, const float* rgba,
                const CompressionOptions& compression, const OutputOptions& output) const;
};

// A float image of four planes (R, G, B, A, each row by row; texel (x, y) at
// y * width + x). Copies share the pixels until one of them changes (copy on
// write); the count is a plain integer, so a surface and its copies belong to
// one thread. Non-const data()/channel() make the pixels unique first: take
// such pointers on the owning thread before handing them to workers.
class Surface {
 public:
  Surface();
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  ~Surface();

  bool isNull() const;
  int width() const;
  int height() const;
  int depth() const;

  const float* data() const;
  float* data();
  const float* channel(int i) const;
  float* channel(int i);

  // Packed texels of the given format become the four float planes.
  bool setImage(InputFormat format, int width, int height, int depth, const void* data);
  // A new image of four zeroed planes.
  bool setImage(int width, int height, int depth);

  void clamp(int channel, float low, float high);
  // Mean of one channel; alphaChannel >= 0 weights by that channel; the
  // values are linearised with gamma before averaging and the mean converted back.
  float average(int channel, int alphaChannel = -1, float gamma = 2.2f) const;
  void toGamma(float gamma);   // R, G, B raised to 1 / gamma
  void toLinear(float gamma);  // R, G, B raised to gamma
  void flipX();
  void flipY();

  // Copies a box of all four channels from src into this surface.
  bool copy(const Surface& src, int xsrc, int ysrc, int zsrc, int xsize, int ysize, int zsize, int xdst, int ydst,
            int zdst);
  // A copy of the inclusive box [x0, x1] x [y0, y1] x [z0, z1].
  Surface createSubImage(int x0, int x1, int y0, int y1, int z0, int z1) const;

  // Bilinear sample of one channel of slice 0 with clamped edges; s * width and
  // t * height address the texels.
  float sampleLinearClamp(int channel, float s, float t) const;

  struct Private;

 private:
  void detach();
  Private* m;
};

}  // namespace nvtt
