/*
 * Writes DDS files through the public nvtt interface and checks them twice: as raw bytes at fixed
 * header offsets, and as levels located by DdsFile. Texel functions feed processImage, which
 * builds the input, runs process and hands back the recorded errors; other tests call outputHeader
 * and then compress one level at a time, face by face and level by level within a face. Output
 * ties a file name, a container and an error handler together for one file. Expected texels are
 * computed from the same texel functions or from hand-worked averages, and BC6H blocks are
 * compared with the block codec called directly.
 */
#include <nvtt/dds_reader.h>
#include <nvtt/nvtt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "bc6h/bc6h.h"
#include "dds_bytes.h"

namespace {

using ddstest::get32;

// Keeps the errors in the order they arrive, so a test can compare the entire vector and thereby
// check how many were reported as well as which. A call that reports the same failure twice breaks
// those comparisons.
struct RecordingHandler : nvtt::ErrorHandler {
  std::vector<nvtt::Error> errors;
  void error(nvtt::Error e) override { errors.push_back(e); }
};

// Interleaved RGBA float texels of a w x h image from a texel function.
std::vector<float> image(int w, int h, const std::function<float(int x, int y, int c)>& texel) {
  std::vector<float> v(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) v[(size_t(y) * w + x) * 4 + c] = texel(x, y, c);
  return v;
}

// One output file with its own handler. The options are given the address of the handler member,
// so an Output must stay in place and alive while its options are in use; a copy would still
// report to the handler of the original.
struct Output {
  nvtt::OutputOptions options;
  RecordingHandler handler;
  explicit Output(const std::string& path, int container = -1) {
    options.setFileName(path.c_str());
    // The default of -1 leaves the container unset, which is how the tests reach the library's own
    // default.
    if (container >= 0) options.setContainer(nvtt::Container(container));
    options.setErrorHandler(&handler);
  }
};

// Gives all four channels the same width, so a texel takes 16 bytes at 32 bits and 8 bytes at 16
// bits. The file sizes and offsets expected below rest on this.
void setFloatFormat(nvtt::CompressionOptions& c, int bits) {
  c.setFormat(nvtt::Format_RGB);
  c.setPixelType(nvtt::PixelType_Float);
  c.setPixelFormat(uint8_t(bits), uint8_t(bits), uint8_t(bits), uint8_t(bits));
}

// Runs process on a cube (or a 2D image) whose faces come from the texel function of (face, x, y, c).
bool processImage(const std::string& path, nvtt::TextureType type, int w, int h, int maxLevel, int maxExtent,
                  const std::function<void(nvtt::CompressionOptions&)>& format, int container,
                  const std::function<float(int, int, int, int)>& texel, std::vector<nvtt::Error>* errors = nullptr) {
  nvtt::InputOptions input;
  // The layout has to come first, because setMipmapData refuses data while there is none. The
  // format has to be set before the data too: changing it afterwards makes process fail with
  // Error_InvalidInput, as a test below shows.
  input.setTextureLayout(type, w, h, 1, 1);
  input.setFormat(nvtt::InputFormat_RGBA_32F);
  input.setMipmapGeneration(true, maxLevel);
  // Zero means no limit here, so the setter is left uncalled and the top level keeps its size.
  if (maxExtent) input.setMaxExtents(maxExtent);
  const int faces = type == nvtt::TextureType_Cube ? 6 : 1;
  for (int f = 0; f < faces; ++f) {
    // The buffer dies at the end of each pass, before process runs, so nothing later in this
    // function may count on it.
    const std::vector<float> data = image(w, h, [&](int x, int y, int c) { return texel(f, x, y, c); });
    // EXPECT rather than ASSERT, since a fatal gtest assertion returns without a value and cannot
    // be used in a function that returns bool.
    EXPECT_TRUE(input.setMipmapData(data.data(), w, h, 1, f, 0));
  }
  Output out(path, container);
  nvtt::CompressionOptions compression;
  format(compression);
  const bool ok = nvtt::Compressor().process(input, compression, out.options);
  // Replaces the caller's list instead of appending, so one vector can serve several calls in a
  // row and holds the errors of the latest.
  if (errors) *errors = out.handler.errors;
  return ok;
}

const auto kBc6 = [](nvtt::CompressionOptions& c) { c.setFormat(nvtt::Format_BC6); };
const auto kFloat32 = [](nvtt::CompressionOptions& c) { setFloatFormat(c, 32); };
const auto kFloat16 = [](nvtt::CompressionOptions& c) { setFloatFormat(c, 16); };

// A normal or zero half as a float, decoded by the definition of the format.
float normalHalf(uint16_t h) {
  if ((h & 0x7FFF) == 0) return 0.0f;
  // Adds the implicit leading 1, so subnormals, infinities and NaN are outside what this can
  // decode. For 0xC000 the exponent bits are 16 and the mantissa is 0, which gives 1.0 * 2^(16 -
  // 15) = 2 and, with the sign bit, -2. Negative zero comes back as plain 0 from the line above.
  return std::ldexp(1.0f + float(h & 0x3FF) / 1024.0f, ((h >> 10) & 0x1F) - 15) * ((h & 0x8000) ? -1.0f : 1.0f);
}

// Encodes the position in the value, so a swapped face, row or channel shows up in a comparison:
// face 2, x 1, y 3, channel 2 gives 2000 + 300 + 1 + 0.5 = 2301.5. Values are unique while y stays
// below 10 and x below 100; the quarters are exact in a 32-bit float.
float faceTexel(int f, int x, int y, int c) { return float(f * 1000 + y * 100 + x) + 0.25f * float(c); }

// The header fields of every kind of file the tool writes, the data size and the level layout.
TEST(Compressor, HeadersOfEachKindOfFile) {
  // Each case writes a file and lists what its header must say. dataBytes counts everything after
  // the header, over all faces and levels. For cases without the DX10 extension dxgi is 0 and is
  // not compared with the file.
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> write;
    uint32_t width, height, levels;
    bool cube, dx10;
    uint32_t fourCC, dxgi, pitchOrLinearSize;
    uint64_t dataBytes;
  };
  const int kLegacy = nvtt::Container_DDS, kDx10 = nvtt::Container_DDS10;
  // A 4 x 4 block takes 16 bytes, and levels smaller than a block still take a whole one. That
  // makes 256 + 64 + 16 + 16 + 16 = 368 bytes per face, and 2208 for the six.
  const uint64_t bc6Chain16 = 16 * 16 + 4 * 16 + 1 * 16 + 1 * 16 + 1 * 16;  // 16, 8, 4, 2, 1
  const Case cases[] = {
      {"sky box: BC6H cube, max extent 16, mips", [&](const std::string& p) {
         // The 32 x 32 faces are reduced to 16 first, so the chain ends at 1 x 1 after five levels
         // although seven are allowed.
         return processImage(p, nvtt::TextureType_Cube, 32, 32, 7, 16, kBc6, kDx10, faceTexel);
       }, 16, 16, 5, true, true, ddstest::fourCC("DX10"), 95, 16 * 16, 6 * bc6Chain16},
      {"temporary cube: 32-bit float, default container", [&](const std::string& p) {
         // For uncompressed data the size field holds the bytes of one top-level row, 8 texels of
         // 16 bytes. The 85 texels of the chain 8, 4, 2, 1 are counted once per face.
         return processImage(p, nvtt::TextureType_Cube, 8, 8, 7, 0, kFloat32, -1, faceTexel);
       }, 8, 8, 4, true, false, 116, 0, 8 * 16, 6 * 16 * (64 + 16 + 4 + 1)},
      {"16-bit float cube, DX10", [&](const std::string& p) {
         return processImage(p, nvtt::TextureType_Cube, 8, 8, 7, 0, kFloat16, kDx10, faceTexel);
       }, 8, 8, 4, true, true, ddstest::fourCC("DX10"), 10, 8 * 8, 6 * 8 * (64 + 16 + 4 + 1)},
      {"16-bit float cube, legacy", [&](const std::string& p) {
         return processImage(p, nvtt::TextureType_Cube, 4, 4, 1, 0, kFloat16, kLegacy, faceTexel);
       }, 4, 4, 1, true, false, 113, 0, 4 * 8, 6 * 8 * 16},
      {"BC6H with the legacy container still needs DX10", [&](const std::string& p) {
         return processImage(p, nvtt::TextureType_2D, 8, 4, 1, 0, kBc6, kLegacy, faceTexel);
       }, 8, 4, 1, false, true, ddstest::fourCC("DX10"), 95, 2 * 16, 2 * 16},
      {"debug face: one-level 2D BC6H", [&](const std::string& p) {
         // 6 x 5 is no multiple of the block size: it rounds up to 2 x 2 blocks, hence 64 bytes,
         // while the header keeps 6 and 5. If outputHeader fails, the && keeps compress from
         // running.
         Output out(p, kDx10);
         nvtt::CompressionOptions c;
         c.setFormat(nvtt::Format_BC6);
         nvtt::Compressor compressor;
         std::vector<float> planes(size_t(6) * 5 * 4, 1.0f);
         return compressor.outputHeader(nvtt::TextureType_2D, 6, 5, 1, 1, 1, false, c, out.options) &&
                compressor.compress(6, 5, 1, 0, 0, planes.data(), c, out.options);
       }, 6, 5, 1, false, true, ddstest::fourCC("DX10"), 95, 4 * 16, 4 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so each write must replace the previous file completely; leftover
    // bytes would fail the size check below.
    const std::string path = ddstest::tempPath("headers.dds");
    ASSERT_TRUE(c.write(path));
    const std::vector<uint8_t> b = ddstest::readFile(path);
    const bool block = c.dxgi == 95;
    // 4 bytes of magic and a 124-byte header make 128; the DX10 extension adds 20.
    const uint32_t headerBytes = c.dx10 ? 148 : 128;
    ASSERT_EQ(b.size(), headerBytes + c.dataBytes);
    EXPECT_EQ(get32(b, 0), ddstest::fourCC("DDS "));
    EXPECT_EQ(get32(b, 4), 124u);
    // 0x1007 marks caps, height, width and pixel format as present, and 0x20000 the level count.
    // The size field is then declared as a linear size (0x80000) for blocks or as a row pitch
    // (0x8) for plain texels, never both.
    EXPECT_EQ(get32(b, 8), 0x1007u | (c.levels > 1 ? 0x20000u : 0u) | (block ? 0x80000u : 0x8u));
    EXPECT_EQ(get32(b, 12), c.height);
    EXPECT_EQ(get32(b, 16), c.width);
    EXPECT_EQ(get32(b, 20), c.pitchOrLinearSize);
    EXPECT_EQ(get32(b, 24), 0u);  // depth
    EXPECT_EQ(get32(b, 28), c.levels);
    EXPECT_EQ(get32(b, 76), 32u);
    EXPECT_EQ(get32(b, 80), 0x4u);  // DDPF_FOURCC
    EXPECT_EQ(get32(b, 84), c.fourCC);
    // 0x400008 is the mipmap bit together with the "complex" bit 0x8, which a cube sets as well.
    // Hence the OR: a cube with one level gives 0x1008, and a cube with mips 0x401008, not a
    // doubled bit.
    EXPECT_EQ(get32(b, 108), 0x1000u | (c.levels > 1 ? 0x400008u : 0u) | (c.cube ? 0x8u : 0u));
    // The cubemap bit 0x200 plus the six face bits 0x400 to 0x8000.
    EXPECT_EQ(get32(b, 112), c.cube ? 0xFE00u : 0u);
    if (c.dx10) {
      EXPECT_EQ(get32(b, 128), c.dxgi);
      EXPECT_EQ(get32(b, 132), 3u);  // 2D texture
      // The extension has its own cube flag, apart from the caps above. The array size checked
      // next stays 1 for a cube, because it counts cubes and not faces.
      EXPECT_EQ(get32(b, 136), c.cube ? 0x4u : 0u);
      EXPECT_EQ(get32(b, 140), 1u);
    }

    nvtt::DdsFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    EXPECT_EQ(file.levelCount(), c.levels);
    nvtt::DdsLevel last;
    ASSERT_TRUE(file.level(file.faceCount() - 1, c.levels - 1, last));
    // The last level of the last face has to end exactly at the end of the file, which ties the
    // reader's offsets to the size that was written.
    EXPECT_EQ(last.offset + last.size, b.size());
  }
}

// Face order and level 0 contents of the temporary cube: 32-bit floats as given, faces x_pos .. z_neg.
TEST(Compressor, FloatCubeKeepsTexelsAndFaceOrder) {
  const std::string path = ddstest::tempPath("faces.dds");
  ASSERT_TRUE(processImage(path, nvtt::TextureType_Cube, 4, 4, 7, 0, kFloat32, -1, faceTexel));
  nvtt::DdsFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  for (int f = 0; f < 6; ++f) {
    nvtt::DdsLevel level;
    ASSERT_TRUE(file.level(uint64_t(f), 0, level));
    // A face takes 16, 4 and 1 texels of 16 bytes, 336 bytes in all, and its levels lie together
    // before the next face begins. Face 2 therefore starts at 128 + 2 * 336 = 800.
    EXPECT_EQ(level.offset, 128u + uint64_t(f) * (256 + 64 + 16));
    std::vector<float> texels(64);
    ASSERT_TRUE(file.readAt(level.offset, texels.data(), 256));
    EXPECT_EQ(texels, image(4, 4, [&](int x, int y, int c) { return faceTexel(f, x, y, c); })) << "face " << f;
  }
}

// Reads every level of face 0 of a 32-bit float file back as planar RGBA.
std::vector<std::vector<float>> readLevels(const std::string& path, uint64_t face = 0) {
  std::vector<std::vector<float>> levels;
  nvtt::DdsFile file;
  EXPECT_TRUE(file.open(path.c_str()));
  for (uint32_t m = 0; m < file.levelCount(); ++m) {
    nvtt::DdsLevel level;
    EXPECT_TRUE(file.level(face, m, level));
    // Texels come back in file order, four floats each: channel c of texel i is at index i * 4 + c
    // of its level.
    std::vector<float> texels(level.size / 4);
    EXPECT_TRUE(file.readAt(level.offset, texels.data(), level.size));
    levels.push_back(texels);
  }
  return levels;
}

TEST(Compressor, MipLevelsAreExactAreaAverages) {
  const std::string path = ddstest::tempPath("mips.dds");
  {
    SCOPED_TRACE("constant");
    // The expected value below repeats this expression with the same order of additions, so both
    // sides round alike and exact equality is fair. A filter whose weights do not sum to exactly 1
    // would fail here.
    ASSERT_TRUE(processImage(path, nvtt::TextureType_Cube, 16, 16, 7, 0, kFloat32, -1,
                             [](int f, int, int, int c) { return 3.7f + float(f) + float(c) * 1000.0f; }));
    for (uint64_t f = 0; f < 6; ++f) {
      const auto levels = readLevels(path, f);
      ASSERT_EQ(levels.size(), 5u);
      for (const auto& level : levels)
        for (size_t i = 0; i < level.size(); ++i) ASSERT_EQ(level[i], 3.7f + float(f) + float(i % 4) * 1000.0f);
    }
  }
  {
    SCOPED_TRACE("checkerboard");  // HDR values: no gamma round trip, so the mean is exact
    // Each 2 x 2 group holds two texels of 1000 and two of 0, so level 1 is 500 throughout and
    // later levels can only stay there. Averaging in a gamma space would give another value. The
    // maximum of -1 asks for the full chain.
    ASSERT_TRUE(processImage(path, nvtt::TextureType_2D, 8, 8, -1, 0, kFloat32, -1,
                             [](int, int x, int y, int) { return (x + y) % 2 ? 1000.0f : 0.0f; }));
    const auto levels = readLevels(path);
    ASSERT_EQ(levels.size(), 4u);
    for (size_t m = 1; m < levels.size(); ++m)
      for (float v : levels[m]) ASSERT_EQ(v, 500.0f) << "level " << m;
  }
  {
    SCOPED_TRACE("odd 5 x 3");
    // Row values 0..4 and 10..14 and 20..24 (red); 5 -> 2 and 3 -> 1: weights 0.4, 0.4, 0.2 and 1/3 each.
    ASSERT_TRUE(processImage(path, nvtt::TextureType_2D, 5, 3, -1, 0, kFloat32, -1,
                             [](int, int x, int y, int c) { return c == 0 ? float(10 * y + x) : 1.0f; }));
    const auto levels = readLevels(path);
    ASSERT_EQ(levels.size(), 3u);  // 5 x 3, 2 x 1, 1 x 1
    ASSERT_EQ(levels[1].size(), 2u * 4);
    // Each result texel covers 2.5 columns, so a whole column weighs 1 / 2.5 = 0.4 and the shared
    // middle column gives 0.2 to each side. The three rows add their mean of 10. This makes 10.8
    // on the left and 13.2 on the right, and 12 at the last level.
    const double left = 0.4 * 0 + 0.4 * 1 + 0.2 * 2 + 10, right = 0.2 * 2 + 0.4 * 3 + 0.4 * 4 + 10;
    // Compared within a few units in the last place, because 0.4 and 1/3 have no exact binary
    // form.
    EXPECT_FLOAT_EQ(levels[1][0], float(left));
    EXPECT_FLOAT_EQ(levels[1][4], float(right));
    EXPECT_FLOAT_EQ(levels[1][3], 1.0f);
    EXPECT_FLOAT_EQ(levels[2][0], float((left + right) / 2));  // each level from the one above
  }
}

// Faces of several megabytes: every level of every face is written where its
// offset says, though a face's levels are written together in ranges that end
// at 2 MB boundaries of memory, inside levels as well as between them.
TEST(Compressor, LargeFloatCubeLevelsLandInPlace) {
  // Level 0 of a face takes 4 MB with 32-bit floats and 2 MB with 16-bit ones. Seven levels stop
  // at 8 x 8, so this also covers a chain that ends before 1 x 1.
  const int size = 512, levels = 7;
  // Exact means at every level: x and y of the first texel plus (2^m - 1) / 2, at most 511.5.
  const auto texel = [](int f, int x, int y, int c) { return c == 0 ? float(x) : c == 1 ? float(y) : float(f + c); };
  for (int bits : {32, 16}) {
    SCOPED_TRACE(testing::Message() << bits << "-bit floats");
    const std::string path = ddstest::tempPath("large.dds");
    ASSERT_TRUE(processImage(path, nvtt::TextureType_Cube, size, size, levels, 0,
                             [bits](nvtt::CompressionOptions& c) { setFloatFormat(c, bits); }, -1, texel));
    nvtt::DdsFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    ASSERT_EQ(file.levelCount(), uint32_t(levels));
    for (int f = 0; f < 6; ++f) {
      for (int m = 0; m < levels; ++m) {
        nvtt::DdsLevel level;
        ASSERT_TRUE(file.level(uint64_t(f), uint32_t(m), level));
        const int extent = size >> m;
        std::vector<uint8_t> bytes(level.size);
        ASSERT_TRUE(file.readAt(level.offset, bytes.data(), level.size));
        ASSERT_EQ(bytes.size(), size_t(extent) * extent * 4 * (bits / 8));
        // Texel x of level m covers the 2^m source columns from x << m on, whose mean lies (2^m -
        // 1) / 2 above the first. At level 2, texel 3 covers columns 12 to 15 and must be 12 + 1.5
        // = 13.5. Halves below 512 are exact even in a 16-bit float, so the comparison needs no
        // tolerance.
        const float offset = float((1 << m) - 1) / 2;
        for (size_t i = 0; i < size_t(extent) * extent * 4; ++i) {
          float v;
          if (bits == 32) {
            // Copied instead of cast, which avoids reading a float through a pointer to bytes.
            std::memcpy(&v, &bytes[i * 4], 4);
          } else {
            uint16_t h;
            std::memcpy(&h, &bytes[i * 2], 2);
            v = normalHalf(h);
          }
          const int x = int(i / 4 % size_t(extent)), y = int(i / 4 / size_t(extent)), c = int(i % 4);
          const float expected = c == 0 ? float(x << m) + offset : c == 1 ? float(y << m) + offset : float(f + c);
          ASSERT_EQ(v, expected) << "face " << f << " level " << m << " texel " << x << ", " << y << " channel " << c;
        }
      }
    }
  }
}

TEST(Compressor, MaxExtentAndLevelCount) {
  struct Case {
    nvtt::TextureType type;
    // maxLevel is a number of levels, not the index of the last: 3 gives three levels, and -1 the
    // full chain. maxExtent limits the longer side and the other follows in proportion, but never
    // below 1: 3 x 100 limited to 10 becomes 1 x 10, with the levels 10, 5, 2, 1.
    int width, height, maxLevel, maxExtent;
    uint32_t topWidth, topHeight, levels;
  } cases[] = {
      {nvtt::TextureType_Cube, 64, 64, 7, 0, 64, 64, 7},
      {nvtt::TextureType_Cube, 64, 64, 7, 16, 16, 16, 5},
      {nvtt::TextureType_Cube, 64, 64, 7, 100, 64, 64, 7},  // never enlarged
      {nvtt::TextureType_Cube, 48, 48, 7, 20, 20, 20, 5},   // not a power of two: 20, 10, 5, 2, 1
      {nvtt::TextureType_Cube, 256, 256, 7, 0, 256, 256, 7},
      {nvtt::TextureType_Cube, 256, 256, -1, 0, 256, 256, 9},
      {nvtt::TextureType_Cube, 256, 256, 3, 0, 256, 256, 3},
      {nvtt::TextureType_2D, 64, 16, -1, 32, 32, 8, 6},
      {nvtt::TextureType_2D, 3, 100, 7, 10, 1, 10, 4},
      {nvtt::TextureType_2D, 1, 1, 7, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " max level " << c.maxLevel << " max extent "
                                    << c.maxExtent);
    const std::string path = ddstest::tempPath("extent.dds");
    ASSERT_TRUE(processImage(path, c.type, c.width, c.height, c.maxLevel, c.maxExtent, kFloat32, -1,
                             [](int, int, int, int) { return 2.0f; }));
    nvtt::DdsFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    EXPECT_EQ(file.header().width, c.topWidth);
    EXPECT_EQ(file.header().height, c.topHeight);
    EXPECT_EQ(file.levelCount(), c.levels);
    nvtt::DdsLevel last;
    ASSERT_TRUE(file.level(file.faceCount() - 1, c.levels - 1, last));
    EXPECT_EQ(last.offset + last.size, file.header().fileSize);
    float texel[4];
    // Reads a texel of the smallest level of the last face. The constant input must survive any
    // mix of shrinking and averaging.
    ASSERT_TRUE(file.readAt(last.offset, texel, sizeof texel));
    EXPECT_EQ(texel[0], 2.0f);
  }
}

TEST(Compressor, MaxExtentFiltersTheWholeTopLevel) {
  // 6 -> 4: each texel covers 1.5 source texels (weights 2/3, 1/3 and 1/3, 2/3).
  const std::string path = ddstest::tempPath("shrink.dds");
  ASSERT_TRUE(processImage(path, nvtt::TextureType_2D, 6, 6, 1, 4, kFloat32, -1,
                           [](int, int x, int, int) { return float(3 * x); }));
  const auto levels = readLevels(path);
  ASSERT_EQ(levels.size(), 1u);
  // The source columns are 0, 3, 6, 9, 12, 15. The second result is 3 * 1/3 + 6 * 2/3 = 5 and the
  // third 9 * 2/3 + 12 * 1/3 = 10. Picking or skipping source texels instead of weighting them
  // would miss these values.
  const float expected[4] = {1.0f, 5.0f, 10.0f, 14.0f};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(levels[0][size_t(y * 4 + x) * 4], expected[x]) << x << " " << y;
}

TEST(Compressor, HalfFloatsRoundToNearestEvenAndSaturate) {
  const float inf = std::numeric_limits<float>::infinity();
  // Finite values too large for a half stop at the largest finite one, 0x7BFF or 0xFBFF with the
  // sign, while true infinities stay infinite. 65520 is where plain rounding would first reach
  // infinity. The sign also survives on zero.
  struct Case {
    float value;
    uint16_t half;
  } cases[] = {
      {1.0f, 0x3C00},        {-2.0f, 0xC000},       {1.0f / 3.0f, 0x3555},
      {1.0f + 1.0f / 2048, 0x3C00},                   // tie, to even (down)
      {1.0f + 3.0f / 2048, 0x3C02},                   // tie, to even (up)
      {65504.0f, 0x7BFF},    {65519.0f, 0x7BFF},    {65520.0f, 0x7BFF},   {1e9f, 0x7BFF},  {-1e9f, 0xFBFF},
      {inf, 0x7C00},         {-inf, 0xFC00},        {6.103515625e-05f, 0x0400},
      {5.9604644775390625e-08f, 0x0001},              // smallest subnormal
      {2.98023223876953125e-08f, 0x0000},             // half of it: tie to even zero
      {4.0e-08f, 0x0001},    {1.0e-09f, 0x0000},    {-0.0f, 0x8000},
      {6.1e-05f, 0x03FF},                             // just below the smallest normal
  };
  const int n = int(std::size(cases));
  const std::string path = ddstest::tempPath("halves.dds");
  // One texel per case in a single row, with one level, so no filter mixes neighbouring cases.
  // Alpha is NaN throughout and must not disturb the other channels.
  ASSERT_TRUE(processImage(path, nvtt::TextureType_2D, n, 1, 1, 0, kFloat16, -1,
                           [&](int, int x, int, int c) { return c == 3 ? std::nanf("") : cases[x].value; }));
  nvtt::DdsFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  std::vector<uint16_t> halves(size_t(n) * 4);
  // The default container has the 128-byte header, so the only level starts right there.
  ASSERT_TRUE(file.readAt(128, halves.data(), halves.size() * 2));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(halves[size_t(i) * 4], cases[i].half) << cases[i].value;
    EXPECT_EQ(halves[size_t(i) * 4 + 2], cases[i].half) << cases[i].value;
    const uint16_t alpha = halves[size_t(i) * 4 + 3];
    // An exponent of all ones with a nonzero mantissa is a NaN; which mantissa is left open.
    EXPECT_TRUE((alpha & 0x7C00) == 0x7C00 && (alpha & 0x3FF) != 0) << std::hex << alpha;  // NaN stays NaN
  }
}

TEST(Compressor, OutputHeaderThenCompressAppendsLevelsInOrder) {
  const std::string path = ddstest::tempPath("levels.dds");
  Output out(path, nvtt::Container_DDS10);
  nvtt::CompressionOptions c;
  setFloatFormat(c, 16);
  nvtt::Compressor compressor;
  ASSERT_TRUE(compressor.outputHeader(nvtt::TextureType_Cube, 4, 4, 1, 1, 3, false, c, out.options));
  for (int f = 0; f < 6; ++f)
    for (int m = 0; m < 3; ++m) {
      const int e = 4 >> m;
      std::vector<float> planes(size_t(e) * e * 4);
      // compress takes planes, one channel after the other, so i / (e * e) is the channel. At e =
      // 2, element 5 is green and holds face * 100 + level * 10 + 1. The file is interleaved
      // again, which is why the check below indexes with t * 4 + ch.
      for (size_t i = 0; i < planes.size(); ++i) planes[i] = float(f * 100 + m * 10) + float(i / (e * e));
      ASSERT_TRUE(compressor.compress(e, e, 1, f, m, planes.data(), c, out.options)) << f << " " << m;
    }
  EXPECT_TRUE(out.handler.errors.empty());
  // The last level closed the file: every byte is there now.
  nvtt::DdsFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  EXPECT_EQ(file.texelFormat(), 1);
  for (int f = 0; f < 6; ++f)
    for (uint32_t m = 0; m < 3; ++m) {
      nvtt::DdsLevel level;
      ASSERT_TRUE(file.level(uint64_t(f), m, level));
      std::vector<uint16_t> texels(level.size / 2);
      ASSERT_TRUE(file.readAt(level.offset, texels.data(), level.size));
      for (size_t t = 0; t < texels.size() / 4; ++t)
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_EQ(normalHalf(texels[t * 4 + ch]), float(f * 100 + int(m) * 10 + ch)) << f << " " << m << " " << ch;
    }
}

}  // namespace

namespace {

TEST(Compressor, SetMipmapDataChecksTheLayout) {
  nvtt::InputOptions input;
  const std::vector<float> data(size_t(8) * 8 * 4, 1.0f);
  EXPECT_FALSE(input.setMipmapData(data.data(), 8, 8, 1, 0, 0));  // no layout yet
  input.setTextureLayout(nvtt::TextureType_Cube, 8, 8);
  input.setFormat(nvtt::InputFormat_RGBA_32F);
  struct Case {
    // The extent must be exactly that of the named level: 4 x 4 is right for level 1 and wrong for
    // level 0. An 8 x 8 chain has the levels 0 to 3, so level 4 is refused even at 1 x 1. Faces
    // run from 0 to 5 and depth must be 1.
    int w, h, d, face, mip;
    bool accepted;
  } cases[] = {
      {8, 8, 1, 0, 0, true},  {8, 8, 1, 5, 0, true},  {4, 4, 1, 2, 1, true},   {1, 1, 1, 0, 3, true},
      {8, 8, 1, 6, 0, false}, {8, 8, 1, -1, 0, false}, {1, 1, 1, 0, 4, false}, {8, 4, 1, 0, 0, false},
      {8, 8, 1, 0, 1, false}, {4, 4, 1, 0, 0, false}, {8, 8, 2, 0, 0, false},  {8, 8, 1, 0, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(input.setMipmapData(data.data(), c.w, c.h, c.d, c.face, c.mip), c.accepted)
        << c.w << "x" << c.h << "x" << c.d << " face " << c.face << " level " << c.mip;
  EXPECT_FALSE(input.setMipmapData(nullptr, 8, 8, 1, 0, 0));

  nvtt::InputOptions flat;
  flat.setTextureLayout(nvtt::TextureType_2D, 8, 8);
  EXPECT_TRUE(flat.setMipmapData(data.data(), 8, 8, 1, 0, 0));
  // A 2D texture has face 0 alone, though the same index passes for a cube.
  EXPECT_FALSE(flat.setMipmapData(data.data(), 8, 8, 1, 1, 0));
}

TEST(Compressor, GivenLevelsReplaceGeneratedOnes) {
  nvtt::InputOptions input;
  input.setTextureLayout(nvtt::TextureType_2D, 4, 4);
  input.setFormat(nvtt::InputFormat_RGBA_32F);
  input.setMipmapGeneration(true, -1);
  // The levels get different values, so the source of each result is visible: generated from the
  // top, level 1 would be 1, not 9.
  const std::vector<float> top(64, 1.0f), second(16, 9.0f);
  ASSERT_TRUE(input.setMipmapData(top.data(), 4, 4, 1, 0, 0));
  ASSERT_TRUE(input.setMipmapData(second.data(), 2, 2, 1, 0, 1));
  const std::string path = ddstest::tempPath("given.dds");
  Output out(path);
  nvtt::CompressionOptions c;
  setFloatFormat(c, 32);
  ASSERT_TRUE(nvtt::Compressor().process(input, c, out.options));
  const auto levels = readLevels(path);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[1], second);
  EXPECT_EQ(levels[2], std::vector<float>(4, 9.0f));  // made from the given level above
}

TEST(Compressor, ErrorsReachTheHandlerAndFail) {
  using E = std::vector<nvtt::Error>;
  const std::string missingDir = ddstest::tempPath("no/such/dir/out.dds");
  const auto fill = [](int, int, int, int) { return 1.0f; };
  std::vector<nvtt::Error> errors;

  // The equality below requires one single error for the whole call, not one for each face or
  // level.
  EXPECT_FALSE(processImage(missingDir, nvtt::TextureType_Cube, 4, 4, 7, 0, kFloat32, -1, fill, &errors));
  EXPECT_EQ(errors, E{nvtt::Error_FileOpen});
  EXPECT_FALSE(processImage(ddstest::tempPath("unorm.dds"), nvtt::TextureType_2D, 4, 4, 7, 0,
                            [](nvtt::CompressionOptions&) {}, -1, fill, &errors));  // 8-bit unorm: not offered
  EXPECT_EQ(errors, E{nvtt::Error_UnsupportedOutputFormat});

  {
    SCOPED_TRACE("process without all faces");
    nvtt::InputOptions input;
    input.setTextureLayout(nvtt::TextureType_Cube, 2, 2);
    input.setFormat(nvtt::InputFormat_RGBA_32F);
    const std::vector<float> data(16, 1.0f);
    // Stops one face short of a cube on purpose; process has to notice the gap instead of writing
    // five faces.
    for (int f = 0; f < 5; ++f) ASSERT_TRUE(input.setMipmapData(data.data(), 2, 2, 1, f, 0));
    Output out(ddstest::tempPath("five.dds"));
    nvtt::CompressionOptions c;
    setFloatFormat(c, 32);
    EXPECT_FALSE(nvtt::Compressor().process(input, c, out.options));
    EXPECT_EQ(out.handler.errors, E{nvtt::Error_InvalidInput});
    // Faces of a cube must be square. The handler already holds an error from the call before, so
    // only the result is checked.
    input.setTextureLayout(nvtt::TextureType_Cube, 2, 3);
    EXPECT_FALSE(nvtt::Compressor().process(input, c, out.options));
  }
  {
    SCOPED_TRACE("format changed after the data: the smaller buffers are not read as the new format");
    nvtt::InputOptions input;
    input.setTextureLayout(nvtt::TextureType_2D, 4, 4);
    input.setFormat(nvtt::InputFormat_R_32F);
    // 16 floats fill a 4 x 4 level of one channel; four channels would need 64, so reading them in
    // the later format would run past the data.
    const std::vector<float> data(16, 1.0f);
    ASSERT_TRUE(input.setMipmapData(data.data(), 4, 4));
    input.setFormat(nvtt::InputFormat_RGBA_32F);
    Output out(ddstest::tempPath("reformatted.dds"));
    nvtt::CompressionOptions c;
    setFloatFormat(c, 32);
    EXPECT_FALSE(nvtt::Compressor().process(input, c, out.options));
    EXPECT_EQ(out.handler.errors, E{nvtt::Error_InvalidInput});
  }

  nvtt::Compressor compressor;
  nvtt::CompressionOptions half;
  setFloatFormat(half, 16);
  nvtt::CompressionOptions bc6;
  bc6.setFormat(nvtt::Format_BC6);
  const std::vector<float> planes(64 * 4, 1.0f);
  {
    SCOPED_TRACE("outputHeader");
    Output out(missingDir);
    EXPECT_FALSE(compressor.outputHeader(nvtt::TextureType_Cube, 4, 4, 1, 1, 3, false, half, out.options));
    Output bad(ddstest::tempPath("header.dds"));
    // A 4 x 4 face has three levels, 4, 2 and 1, so four are too many; then follow zero levels and
    // a cube face that is not square.
    EXPECT_FALSE(compressor.outputHeader(nvtt::TextureType_Cube, 4, 4, 1, 1, 4, false, half, bad.options));
    EXPECT_FALSE(compressor.outputHeader(nvtt::TextureType_Cube, 4, 4, 1, 1, 0, false, half, bad.options));
    EXPECT_FALSE(compressor.outputHeader(nvtt::TextureType_Cube, 4, 2, 1, 1, 1, false, half, bad.options));
    EXPECT_EQ(out.handler.errors, E{nvtt::Error_FileOpen});
    // Parentheses matter: E(3, error) is three copies, while braces would make a list of the two
    // values.
    EXPECT_EQ(bad.handler.errors, E(3, nvtt::Error_InvalidInput));
  }
  {
    SCOPED_TRACE("compress against the declared layout");
    Output out(ddstest::tempPath("declared.dds"));
    EXPECT_FALSE(compressor.compress(4, 4, 1, 0, 0, planes.data(), half, out.options));  // no header
    ASSERT_TRUE(compressor.outputHeader(nvtt::TextureType_Cube, 4, 4, 1, 1, 2, false, half, out.options));
    // These refused calls must not advance the expected position: the loop below still starts at
    // face 0, level 0 and succeeds.
    EXPECT_FALSE(compressor.compress(2, 2, 1, 0, 0, planes.data(), half, out.options));  // wrong extent
    EXPECT_FALSE(compressor.compress(4, 4, 1, 1, 0, planes.data(), half, out.options));  // out of order
    EXPECT_FALSE(compressor.compress(4, 4, 1, 0, 0, planes.data(), bc6, out.options));   // other format
    EXPECT_FALSE(compressor.compress(4, 4, 1, 0, 0, nullptr, half, out.options));
    EXPECT_EQ(out.handler.errors, E(5, nvtt::Error_InvalidInput));
    for (int f = 0; f < 6; ++f) {
      EXPECT_TRUE(compressor.compress(4, 4, 1, f, 0, planes.data(), half, out.options));
      EXPECT_TRUE(compressor.compress(2, 2, 1, f, 1, planes.data(), half, out.options));
    }
    EXPECT_FALSE(compressor.compress(1, 1, 1, 0, 2, planes.data(), half, out.options));  // beyond the header
    EXPECT_EQ(out.handler.errors.size(), 6u);
    // Six faces of 16 + 4 texels at 8 bytes make 960 bytes after the header, 1088 in all. The size
    // shows that none of the refused calls left data in the file.
    EXPECT_EQ(ddstest::readFile(ddstest::tempPath("declared.dds")).size(), 128u + 6 * (16 + 4) * 8);
  }
  EXPECT_STRNE(nvtt::errorString(nvtt::Error_FileOpen), nvtt::errorString(nvtt::Error_FileWrite));
}

TEST(Compressor, WritesThatFailReachTheHandlerAndFail) {
  const std::string full = test_platform::FullDevice();
  if (full.empty()) GTEST_SKIP() << "Windows has no device that fails every write, as /dev/full does";
  using E = std::vector<nvtt::Error>;
  std::vector<nvtt::Error> errors;
  // The device can be opened but not written, so the error must be FileWrite and not FileOpen, and
  // must be reported once.
  EXPECT_FALSE(processImage(full, nvtt::TextureType_Cube, 4, 4, 7, 0, kFloat32, -1,
                            [](int, int, int, int) { return 1.0f; }, &errors));
  EXPECT_EQ(errors, E{nvtt::Error_FileWrite});

  SCOPED_TRACE("compress on a full disk");
  nvtt::Compressor compressor;
  nvtt::CompressionOptions bc6;
  bc6.setFormat(nvtt::Format_BC6);
  const std::vector<float> planes(64 * 4, 1.0f);
  Output out(full);
  // Expected to succeed even on this device: the failure may surface only in compress, with the
  // file's last level. Reporting a header write error at once would change what this test sees.
  ASSERT_TRUE(compressor.outputHeader(nvtt::TextureType_2D, 4, 4, 1, 1, 1, false, bc6, out.options));
  EXPECT_FALSE(compressor.compress(4, 4, 1, 0, 0, planes.data(), bc6, out.options));
  EXPECT_EQ(out.handler.errors, E{nvtt::Error_FileWrite});
}

// The sky box path end to end: BC6H blocks that decode back to the faces.
TEST(Compressor, Bc6CubeDecodesToItsFaces) {
  const std::string path = ddstest::tempPath("sky.dds");
  // One flat colour per face, so averaging leaves it unchanged at every level and the first texel
  // of the first block can stand for the whole level.
  const auto colour = [](int f, int, int, int c) { return 0.5f * float(f + 1) + 0.125f * float(c); };
  ASSERT_TRUE(processImage(path, nvtt::TextureType_Cube, 8, 8, 7, 0, kBc6, nvtt::Container_DDS10, colour));
  nvtt::DdsFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  EXPECT_EQ(file.texelFormat(), 10);
  ASSERT_EQ(file.levelCount(), 4u);
  for (int f = 0; f < 6; ++f)
    for (uint32_t m = 0; m < 4; ++m) {
      nvtt::DdsLevel level;
      ASSERT_TRUE(file.level(uint64_t(f), m, level));
      // 8 x 8 takes four blocks; 4 x 4, 2 x 2 and 1 x 1 take one each.
      ASSERT_EQ(level.size, m == 0 ? 64u : 16u);
      std::vector<uint8_t> blocks(level.size);
      ASSERT_TRUE(file.readAt(level.offset, blocks.data(), level.size));
      float rgb[16][3];
      nvtt::bc6h::DecodeBlock(blocks.data(), rgb);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[0][c], colour(f, 0, 0, c), 0.01f) << f << " " << m << " " << c;
    }
}

}  // namespace

namespace {

// The bytes of a one-level 2D BC6H file written through outputHeader and
// compress from four planes of w x h floats.
std::vector<uint8_t> bc6File(const std::vector<float>& planes, int w, int h) {
  const std::string path = ddstest::tempPath("bc6_level.dds");
  Output out(path, nvtt::Container_DDS10);
  nvtt::CompressionOptions c;
  c.setFormat(nvtt::Format_BC6);
  nvtt::Compressor compressor;
  EXPECT_TRUE(compressor.outputHeader(nvtt::TextureType_2D, w, h, 1, 1, 1, false, c, out.options));
  EXPECT_TRUE(compressor.compress(w, h, 1, 0, 0, planes.data(), c, out.options));
  // Read while out is still alive, so this relies on the last level completing the file and not on
  // the destructor of the options.
  return ddstest::readFile(path);
}

std::vector<uint8_t> directBc6(const std::vector<float>& planes, int w, int h) {
  const size_t n = size_t(w) * h;
  std::vector<uint8_t> blocks(size_t((w + 3) / 4) * ((h + 3) / 4) * 16);
  // Planes start n floats apart, so the extent decides where green and blue begin: the same buffer
  // read as 4 x 8 has them at 32 and 64 instead of 64 and 128. The fourth plane is not passed, as
  // this format has no alpha.
  nvtt::bc6h::EncodeImage(planes.data(), planes.data() + n, planes.data() + 2 * n, w, h, blocks.data(), 1);
  return blocks;
}

// A level written again with the same texels gives the same bytes; texels
// changed in the same buffer, or another size, are encoded anew.
TEST(Compressor, Bc6LevelsFollowTheirTexels) {
  std::vector<float> planes(8 * 8 * 4);
  for (size_t i = 0; i < planes.size(); ++i) planes[i] = 0.25f + float(i % 13) * 0.5f;
  const auto blocksOf = [](const std::vector<uint8_t>& file) {
    // Drops the 148 bytes of header, leaving the blocks that EncodeImage would produce.
    return std::vector<uint8_t>(file.begin() + 148, file.end());
  };
  const std::vector<uint8_t> first = bc6File(planes, 8, 8);
  ASSERT_EQ(first.size(), 148u + 4 * 16);
  EXPECT_EQ(blocksOf(first), directBc6(planes, 8, 8));
  // Writing the same texels a second time must not differ, whether or not the encoding is
  // repeated.
  EXPECT_EQ(bc6File(planes, 8, 8), first);

  const std::vector<float> original = planes;
  // The first and last texel of red, and texel 27 of blue, which is x 3, y 3. Together they catch
  // a comparison that looks only at the start of the buffer or at one plane.
  for (size_t i : {size_t(0), size_t(63), size_t(64 * 2 + 27)}) {
    SCOPED_TRACE(i);
    planes = original;
    // Well above the pattern's largest value, 0.25 + 12 * 0.5 = 6.25, so the blocks have to
    // change.
    planes[i] = 40.0f;  // one texel of red, or of blue
    const std::vector<uint8_t> changed = bc6File(planes, 8, 8);
    EXPECT_NE(changed, first);
    EXPECT_EQ(blocksOf(changed), directBc6(planes, 8, 8));
  }
  planes = original;
  // Going back to the first texels after other contents must bring back the first bytes, not those
  // of the latest change.
  EXPECT_EQ(bc6File(planes, 8, 8), first);
  // The same buffer read as a 4 x 8 level.
  EXPECT_EQ(blocksOf(bc6File(planes, 4, 8)), directBc6(planes, 4, 8));
}

}  // namespace
