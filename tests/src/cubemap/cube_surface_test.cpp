/*
 * Checks shared cube handles and the DDS loader behind them with files that the tests build byte
 * by byte in a temporary directory. The default field set describes a valid cube of edge 2; a test
 * changes some fields, turns them into header bytes, appends texels and loads the result. Many
 * texel values encode their face and position, so a read from a wrong offset shows up as a wrong
 * number. The bodies behind the handles are inspected as well: who shares them, what a refused
 * load leaves in place and when a texel table survives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"
#include "tests/platform/test_platform.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;

namespace {

// A DDS file written field by field (little-endian, as on x86).
struct DdsFields {
  uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
  uint32_t width = 2, height = 2, depth = 0, mipCount = 0;
  uint32_t pfFlags = 0x4;  // FourCC
  uint32_t fourCC = 116;   // A32B32G32R32F
  uint32_t rgbBitCount = 0;
  uint32_t caps1 = 0x1000 | 0x8 | 0x400000;
  uint32_t caps2 = 0x200 | 0xfc00;  // cube map, all faces
  bool dx10 = false;
  uint32_t dxgiFormat = 2;
  uint32_t headerSize = 124, pfSize = 32;
};

// Lays the fields out as 32 words, 128 bytes: the magic, then the 124-byte header, so header word
// i is h[i + 1]. Words without a field here stay 0, the channel masks among them.
std::vector<unsigned char> header(const DdsFields& s) {
  std::vector<uint32_t> h(32, 0);
  h[0] = 0x20534444;  // "DDS "
  h[1] = s.headerSize;
  h[2] = s.flags;
  h[3] = s.height;
  h[4] = s.width;
  h[6] = s.depth;
  h[7] = s.mipCount;
  h[19] = s.pfSize;
  h[20] = s.pfFlags;
  // With dx10 set, the fourCC field has no effect.
  h[21] = s.dx10 ? 0x30315844 : s.fourCC;  // "DX10"
  h[22] = s.rgbBitCount;
  h[27] = s.caps1;
  h[28] = s.caps2;
  // Five more words make 37, which moves the first texel to byte 37 * 4 = 148.
  if (s.dx10) h.insert(h.end(), {s.dxgiFormat, 3, 0x4, 1, 0});
  std::vector<unsigned char> bytes(h.size() * 4);
  std::memcpy(bytes.data(), h.data(), bytes.size());
  return bytes;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own load.
  ASSERT_TRUE(f);
  // The prefix test writes an empty file, and data() of an empty vector may be null.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A float RGBA cube of edge 2 whose texel i of face f holds (f, i, 10 f + i, 0.5).
std::vector<unsigned char> floatCube(const DdsFields& fields) {
  // The texel data has the same size whatever the fields say: 6 * 4 * 16 = 384 bytes. A changed
  // width or level count therefore alters only the header and makes it disagree with the data.
  std::vector<unsigned char> bytes = header(fields);
  for (int f = 0; f < 6; f++)
    for (int i = 0; i < 4; i++) {
      const float texel[4] = {float(f), float(i), float(10 * f + i), 0.5f};
      const unsigned char* p = reinterpret_cast<const unsigned char*>(texel);
      bytes.insert(bytes.end(), p, p + sizeof texel);
    }
  return bytes;
}

}  // namespace

TEST(CubeSurface, HandlesShareOneBody) {
  CubeSurface a;
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(a.edgeLength(), 0);
  // A new cube counts as null, yet its body can already be allocated in.
  a.body()->allocate(4);
  // The table is there so that detach can be seen to leave it behind.
  a.body()->allocateTexelTable();
  CubeSurface b;
  b = a;
  EXPECT_EQ(a.body(), b.body());
  EXPECT_EQ(a.body()->refCount, 2);
  // Self-assignment must neither gain nor lose a reference, so the count has to come back to 2.
  b = b;
  EXPECT_EQ(b.body(), a.body());
  EXPECT_EQ(a.body()->refCount, 2);
  // Detaching moves b to a body of its own, with the edge copied but no texel table; a becomes the
  // sole holder of the old body and keeps its table.
  b.detach();
  EXPECT_NE(a.body(), b.body());
  EXPECT_EQ(a.body()->refCount, 1);
  EXPECT_EQ(b.edgeLength(), 4);
  EXPECT_EQ(b.body()->texelTable, nullptr);
  EXPECT_NE(a.body()->texelTable, nullptr);
  // The detached body still shares the face images.
  EXPECT_EQ(static_cast<const Surface&>(a.face(2)).channel(0), static_cast<const Surface&>(b.face(2)).channel(0));
  CubeSurface::Private* own = b.body();
  b.detach();  // unshared: unchanged
  EXPECT_EQ(b.body(), own);
}

TEST(CubeSurface, LoadsTheSupportedFormats) {
  const test_platform::TempDir dir("cube_surface_test_");
  {
    SCOPED_TRACE("float RGBA, legacy header: face data from byte 128");
    writeFile(dir.file("legacy.dds"), floatCube(DdsFields()));
    CubeSurface cube;
    ASSERT_TRUE(cube.load(dir.file("legacy.dds").c_str(), 0));
    EXPECT_EQ(cube.edgeLength(), 2);
    for (int f = 0; f < 6; f++)
      for (int i = 0; i < 4; i++) {
        EXPECT_EQ(cube.face(f).channel(0)[i], float(f));
        EXPECT_EQ(cube.face(f).channel(1)[i], float(i));
        EXPECT_EQ(cube.face(f).channel(2)[i], float(10 * f + i));
        EXPECT_EQ(cube.face(f).channel(3)[i], 0.5f);
      }
  }
  {
    SCOPED_TRACE("float RGBA, DX10 header: face data from byte 148");
    DdsFields fields;
    fields.dx10 = true;
    writeFile(dir.file("dx10.dds"), floatCube(fields));
    CubeSurface cube;
    ASSERT_TRUE(cube.load(dir.file("dx10.dds").c_str(), 0));
    // The last texel of the last face: 10 * 5 + 3 = 53. Reading from byte 128 would shift the
    // floats by five and give another value.
    EXPECT_EQ(cube.face(5).channel(2)[3], 53.0f);
  }
  struct Case {
    const char* name;
    DdsFields fields;
    std::vector<unsigned char> texel;  // repeated for every texel
    float rgba[4];
  };
  // Setting pfFlags to 0x40 clears the FourCC bit, so the default fourCC of 116 must be ignored.
  // The masks are 0 in the header, and the file must load without them.
  DdsFields bgra;
  bgra.pfFlags = 0x40;
  bgra.rgbBitCount = 32;
  DdsFields r32 = DdsFields();
  r32.fourCC = 114;
  DdsFields r32dx10 = DdsFields();
  r32dx10.dx10 = true;
  r32dx10.dxgiFormat = 41;
  DdsFields half = DdsFields();
  half.fourCC = 113;
  DdsFields halfDx10 = DdsFields();
  halfDx10.dx10 = true;
  halfDx10.dxgiFormat = 10;
  const float two = 2.0f;
  std::vector<unsigned char> r32Texel(4);
  std::memcpy(r32Texel.data(), &two, 4);
  // Halves 1.0, -2.0, 0.5, 0 (0x3c00, 0xc000, 0x3800, 0x0000).
  const std::vector<unsigned char> halfTexel = {0x00, 0x3c, 0x00, 0xc0, 0x00, 0x38, 0x00, 0x00};
  // The BGRA texel is stored as blue 0, green 0, red 255, alpha 255, so it must come out as red 1
  // and alpha 1. Formats with one channel fill the other three with 0, alpha included.
  const Case cases[] = {
      {"8-bit BGRA", bgra, {0, 0, 255, 255}, {1.0f, 0.0f, 0.0f, 1.0f}},
      {"R32F: alpha 0", r32, r32Texel, {2.0f, 0.0f, 0.0f, 0.0f}},
      {"R32F, DX10", r32dx10, r32Texel, {2.0f, 0.0f, 0.0f, 0.0f}},
      {"half RGBA", half, halfTexel, {1.0f, -2.0f, 0.5f, 0.0f}},
      {"half RGBA, DX10", halfDx10, halfTexel, {1.0f, -2.0f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = header(c.fields);
    // 24 is 6 faces of 2 * 2 texels.
    for (int i = 0; i < 24; i++) bytes.insert(bytes.end(), c.texel.begin(), c.texel.end());
    writeFile(dir.file("format.dds"), bytes);
    CubeSurface cube;
    ASSERT_TRUE(cube.load(dir.file("format.dds").c_str(), 0));
    // All texels are alike, so one of them is enough: this checks the conversion of channels, not
    // the placement of texels.
    for (int ch = 0; ch < 4; ch++) EXPECT_EQ(cube.face(3).channel(ch)[2], c.rgba[ch]) << "channel " << ch;
  }
}

TEST(CubeSurface, FindsMipLevelsOfEveryFace) {
  const test_platform::TempDir dir("cube_surface_test_");
  // 8-bit cube of edge 4 with 3 levels; byte 0 of every texel = 16 face + level.
  DdsFields fields;
  fields.width = fields.height = 4;
  fields.pfFlags = 0x40;
  fields.rgbBitCount = 32;
  fields.flags |= 0x20000;
  fields.mipCount = 3;
  std::vector<unsigned char> bytes = header(fields);
  // Each face is stored with its whole chain before the next face begins. A face takes (16 + 4 +
  // 1) * 4 = 84 bytes here, so level 1 of face 2 starts at 128 + 2 * 84 + 64 = 360. The largest
  // mark, 16 * 5 + 2 = 82, fits in a byte.
  for (int f = 0; f < 6; f++)
    for (int m = 0; m < 3; m++)
      for (int i = 0; i < (4 >> m) * (4 >> m); i++) bytes.insert(bytes.end(), {uint8_t(16 * f + m), 0, 0, 255});
  writeFile(dir.file("mips.dds"), bytes);
  for (int m = 0; m < 3; m++) {
    CubeSurface cube;
    ASSERT_TRUE(cube.load(dir.file("mips.dds").c_str(), m));
    EXPECT_EQ(cube.edgeLength(), 4 >> m);
    // Byte 0 is blue, hence channel 2.
    for (int f = 0; f < 6; f++) EXPECT_FLOAT_EQ(cube.face(f).channel(2)[0], float(16 * f + m) / 255.0f);
  }
  CubeSurface cube;
  // Valid levels are 0 to 2; the count itself and negative levels are refused.
  EXPECT_FALSE(cube.load(dir.file("mips.dds").c_str(), 3));
  EXPECT_FALSE(cube.load(dir.file("mips.dds").c_str(), -1));
}

TEST(CubeSurface, LevelEdgesStopHalvingAtOne) {
  const test_platform::TempDir dir("cube_surface_test_");
  // 1024 with 12 levels (one more than the full chain): level 11 has edge 1.
  DdsFields fields;
  fields.width = fields.height = 1024;
  fields.fourCC = 114;
  fields.flags |= 0x20000;
  fields.mipCount = 12;
  const std::string path = dir.file("big.dds");
  // Only the header is written; resize_file below extends it to the full length.
  writeFile(path, header(fields));
  uint64_t chain = 0;
  // 1024 >> 11 is 0, so the edge is held at 1 and the extra level still takes one texel. The chain
  // has 1398102 texels of 4 bytes, which makes a file of 128 + 6 * 5592408 = 33554576 bytes.
  for (int m = 0; m < 12; m++) chain += uint64_t(std::max(1024 >> m, 1)) * std::max(1024 >> m, 1) * 4;
  std::filesystem::resize_file(path, 128 + 6 * chain);  // sparse zeros
  CubeSurface cube;
  ASSERT_TRUE(cube.load(path.c_str(), 3));
  EXPECT_EQ(cube.edgeLength(), 128);
  ASSERT_TRUE(cube.load(path.c_str(), 11));
  EXPECT_EQ(cube.edgeLength(), 1);
  EXPECT_FALSE(cube.load(path.c_str(), 12));
}

TEST(CubeSurface, RefusesBadFilesAndKeepsWhatItHeld) {
  const test_platform::TempDir dir("cube_surface_test_");
  const std::vector<unsigned char> good = floatCube(DdsFields());
  // The same good bytes go under several names, so a refusal of the others can only come from the
  // name.
  writeFile(dir.file("good.dds"), good);
  writeFile(dir.file("good.DDS"), good);
  writeFile(dir.file("noext"), good);
  // Here the directory name ends in .dds and the file name has no extension, so a search for the
  // extension over the whole path would wrongly accept it.
  std::system(("mkdir -p '" + dir.file("a.dds") + "' && cp '" + dir.file("noext") + "' '" + dir.file("a.dds/cube") + "'").c_str());

  struct Case {
    const char* name;
    DdsFields fields;
    long cut;  // bytes removed from the end
  };
  // Starts from the valid defaults and applies one change, so each refusal can be traced to the
  // field its case names.
  auto with = [](auto change) {
    DdsFields s;
    change(s);
    return s;
  };
  // Level count 0 and depth 0 are refused only because their flags are set: the default fields
  // hold the same zeros without the flags, and load. For the absurd width, (2^32 - 1)^2 texels of
  // 16 bytes exceed 64 bits, so a wrapped size must not pass as one that fits.
  const Case cases[] = {
      {"no cube-map flag", with([](DdsFields& s) { s.caps2 = 0; }), 0},
      {"width differs from height", with([](DdsFields& s) { s.height = 1; }), 0},
      {"width 0", with([](DdsFields& s) { s.width = s.height = 0; }), 0},
      {"header size", with([](DdsFields& s) { s.headerSize = 100; }), 0},
      {"pixel-format size", with([](DdsFields& s) { s.pfSize = 24; }), 0},
      {"no width flag", with([](DdsFields& s) { s.flags &= ~0x4u; }), 0},
      {"no texture caps", with([](DdsFields& s) { s.caps1 = 0x8; }), 0},
      {"unsupported FourCC", with([](DdsFields& s) { s.fourCC = 0x31545844; }), 0},
      {"unsupported DXGI format", with([](DdsFields& s) { s.dx10 = true, s.dxgiFormat = 95; }), 0},
      {"24-bit RGB", with([](DdsFields& s) { s.pfFlags = 0x40, s.rgbBitCount = 24; }), 0},
      {"cut inside face 5", DdsFields(), 5},
      {"absurd level count", with([](DdsFields& s) { s.flags |= 0x20000, s.mipCount = 0xffffffff; }), 0},
      {"level count 0", with([](DdsFields& s) { s.flags |= 0x20000, s.mipCount = 0; }), 0},
      {"absurd width", with([](DdsFields& s) { s.width = s.height = 0xffffffff; }), 0},
      {"depth 0", with([](DdsFields& s) { s.flags |= 0x800000, s.depth = 0; }), 0},
  };

  CubeSurface cube;
  ASSERT_TRUE(cube.load(dir.file("good.dds").c_str(), 0));
  CubeSurface::Private* body = cube.body();
  cube.body()->allocateTexelTable();
  const float before = cube.face(5).channel(2)[3];
  // Run after refused loads: the same body, edge, texel and table must still be there, so a load
  // may not touch the cube before it knows that the file is good.
  auto expectUnchanged = [&] {
    EXPECT_EQ(cube.body(), body);
    EXPECT_EQ(cube.edgeLength(), 2);
    EXPECT_EQ(cube.face(5).channel(2)[3], before);
    EXPECT_NE(cube.body()->texelTable, nullptr);
  };
  for (const char* name : {"good.DDS", "noext", "a.dds/cube", "missing.dds"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(cube.load(dir.file(name).c_str(), 0));
    expectUnchanged();
  }
  EXPECT_FALSE(cube.load(dir.file("good.dds").c_str(), 1));  // no level count: one level
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = floatCube(c.fields);
    bytes.resize(bytes.size() - size_t(c.cut));
    writeFile(dir.file("bad.dds"), bytes);
    EXPECT_FALSE(cube.load(dir.file("bad.dds").c_str(), 0));
    expectUnchanged();
  }
  // Only the whole file loads: every shorter prefix is refused.
  for (size_t n = 0; n < good.size(); n++) {
    // The good file has 128 + 384 = 512 bytes, so the prefixes run from an empty file to one that
    // lacks a single byte.
    writeFile(dir.file("prefix.dds"), std::vector<unsigned char>(good.begin(), good.begin() + long(n)));
    // ASSERT stops at the first prefix that loads, instead of reporting hundreds.
    ASSERT_FALSE(cube.load(dir.file("prefix.dds").c_str(), 0)) << n << " bytes";
  }
  expectUnchanged();
}

TEST(CubeSurface, TexelTableFollowsTheEdge) {
  const test_platform::TempDir dir("cube_surface_test_");
  writeFile(dir.file("two.dds"), floatCube(DdsFields()));
  CubeSurface cube;
  cube.body()->allocate(2);
  cube.body()->allocateTexelTable();
  // Kept as a bare pointer to compare with later; the body still owns the table.
  const TexelTable* table = cube.body()->texelTable.get();
  ASSERT_TRUE(cube.load(dir.file("two.dds").c_str(), 0));  // same edge: still valid
  EXPECT_EQ(cube.body()->texelTable.get(), table);
  // A new edge drops the table, since its directions and solid angles hold for one edge only.
  cube.body()->allocate(3);
  EXPECT_EQ(cube.body()->texelTable, nullptr);
  cube.body()->allocateTexelTable();
  // The load changes the edge from 3 to 2, so the table made for 3 has to go too.
  ASSERT_TRUE(cube.load(dir.file("two.dds").c_str(), 0));
  EXPECT_EQ(cube.body()->texelTable, nullptr);
}
