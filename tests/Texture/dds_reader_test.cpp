/*
 * Checks nvtt::DdsFile against small DDS files that the tests build in memory with
 * ddstest::header, write to a temporary path and open again. The expected offsets and sizes are
 * worked out here from the layout, so they don't depend on the reader's own arithmetic. A file can
 * open and still refuse its levels: open judges the header, while level also needs a known format
 * and enough data for the whole image. The later tests cover the limits of that split, and byte
 * access through readAt and withBytes.
 */
#include <nvtt/dds_reader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "dds_bytes.h"

namespace {

using ddstest::Fields;

// The default flags of Fields plus 0x20000, the bit that declares mipMapCount valid.
constexpr uint32_t kMipFlags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000;

// A cube of 32-bit float RGBA, edge 4, three levels: each byte holds its
// offset's low bits so that a misplaced range shows.
std::vector<uint8_t> floatCube(bool dx10) {
  Fields f;
  f.flags = kMipFlags;
  f.mipMapCount = 3;
  f.caps2 = 0xFE00;
  f.dx10 = dx10;
  f.dxgiFormat = 2;
  std::vector<uint8_t> bytes = ddstest::header(f);
  // Six faces of 16 + 4 + 1 texels at 16 bytes each make 2016 bytes, 336 per face.
  const size_t data = 6 * (16 + 4 + 1) * 16;
  // The pattern repeats after 256 bytes, but faces lie 336 apart, so the six faces start with
  // different values.
  for (size_t i = 0; i < data; ++i) bytes.push_back(uint8_t(i * 7));
  return bytes;
}

TEST(DdsFile, ReadsHeaderAndLevelRanges) {
  for (bool dx10 : {false, true}) {
    SCOPED_TRACE(dx10 ? "DX10" : "legacy");
    const std::string path = ddstest::tempPath("reader_cube.dds");
    const std::vector<uint8_t> bytes = floatCube(dx10);
    ddstest::writeFile(path, bytes);

    nvtt::DdsFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    const nvtt::DdsHeaderInfo& h = file.header();
    EXPECT_EQ(h.size, 124u);
    EXPECT_EQ(h.width, 4u);
    EXPECT_EQ(h.mipMapCount, 3u);
    EXPECT_EQ(h.caps2, 0xFE00u);
    EXPECT_EQ(h.hasDx10, dx10);
    EXPECT_EQ(h.dataOffset, dx10 ? 148u : 128u);
    EXPECT_EQ(h.fileSize, bytes.size());
    // Both passes must reach format 2 by different routes: the legacy header through FourCC 116,
    // the other through dxgiFormat 2.
    EXPECT_EQ(file.texelFormat(), 2);
    EXPECT_EQ(file.levelCount(), 3u);
    EXPECT_EQ(file.faceCount(), 6u);

    const uint64_t levelSizes[3] = {256, 64, 16};
    // Levels are stored face by face, with a face's whole mip chain before the next face. Face 0
    // of the legacy file starts at 128, 384 and 448, and face 1 at 464.
    uint64_t expectedOffset = h.dataOffset;
    for (uint64_t face = 0; face < 6; ++face)
      for (uint32_t mip = 0; mip < 3; ++mip) {
        nvtt::DdsLevel level;
        ASSERT_TRUE(file.level(face, mip, level)) << face << " " << mip;
        EXPECT_EQ(level.width, 4u >> mip);
        EXPECT_EQ(level.height, 4u >> mip);
        EXPECT_EQ(level.depth, 1u);
        EXPECT_EQ(level.offset, expectedOffset);
        EXPECT_EQ(level.size, levelSizes[mip]);
        std::vector<uint8_t> got(level.size);
        ASSERT_TRUE(file.readAt(level.offset, got.data(), level.size));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + level.offset));
        expectedOffset += level.size;
      }
    // The ranges leave no gap and no tail: 128 + 2016 is the legacy file's full length.
    EXPECT_EQ(expectedOffset, bytes.size());

    nvtt::DdsLevel level;
    // Faces and levels count from zero, so 3 levels and 6 faces make these the first invalid
    // indices.
    EXPECT_FALSE(file.level(0, 3, level));
    EXPECT_FALSE(file.level(6, 0, level));
    uint8_t byte;
    EXPECT_TRUE(file.readAt(bytes.size() - 1, &byte, 1));
    EXPECT_FALSE(file.readAt(bytes.size(), &byte, 1));
    EXPECT_FALSE(file.readAt(bytes.size() - 1, &byte, 2));
    // Offset plus size wraps round here, to 1 and then to 0 in the next check. A bounds test that
    // simply added the two would accept both ranges.
    EXPECT_FALSE(file.readAt(UINT64_MAX, &byte, 2));
    EXPECT_FALSE(file.readAt(1, &byte, UINT64_MAX));
  }
}

TEST(DdsFile, FormatsAsTheCubeLoaderMapsThem) {
  // A format of -1 marks pixel data the reader has no mapping for. Such a file must still open,
  // but level refuses it, and level0Bytes is then not looked at.
  struct Case {
    const char* name;
    uint32_t pfFlags, fourCC, rgbBitCount;
    bool dx10;
    uint32_t dxgi;
    int format;
    // For 16 texels that is 128 bytes at 8 per texel, 256 at 16 and 64 at 4. BC6H packs the 4 x 4
    // texels into one 16-byte block.
    uint64_t level0Bytes;  // of a 4 x 4 image
  } cases[] = {
      {"legacy 16F", 0x4, 113, 0, false, 0, 1, 128},
      {"legacy 32F", 0x4, 116, 0, false, 0, 2, 256},
      {"legacy R32F", 0x4, 114, 0, false, 0, 3, 64},
      {"legacy other FourCC", 0x4, ddstest::fourCC("DXT1"), 32, false, 0, -1, 0},
      {"BGRA8", 0x41, 0, 32, false, 0, 0, 64},
      {"RGB 24 bits", 0x40, 0, 24, false, 0, -1, 0},
      {"DX10 16F", 0, 0, 0, true, 10, 1, 128},
      {"DX10 32F", 0x4, 0, 0, true, 2, 2, 256},
      {"DX10 R32F", 0x4, 0, 0, true, 41, 3, 64},
      {"DX10 BC6H", 0x4, 0, 0, true, 95, 10, 16},
      {"DX10 BC6H signed", 0x4, 0, 0, true, 96, -1, 0},
  };
  for (const Case& c : cases) {
    Fields f;
    // The "DX10 16F" row leaves pfFlags at 0, so the DX10 block must be recognised from the FourCC
    // that header() fills in, even without the 0x4 flag.
    f.pfFlags = c.pfFlags;
    f.fourCC = c.fourCC;
    f.rgbBitCount = c.rgbBitCount;
    f.dx10 = c.dx10;
    f.dxgiFormat = c.dxgi;
    std::vector<uint8_t> bytes = ddstest::header(f);
    // 256 bytes suffice for the largest format listed, so a refused level is due to its format and
    // not to missing data. Surplus bytes after the smaller images must be tolerated.
    bytes.resize(bytes.size() + 256);
    const std::string path = ddstest::tempPath("reader_format.dds");
    ddstest::writeFile(path, bytes);
    nvtt::DdsFile file;
    ASSERT_TRUE(file.open(path.c_str())) << c.name;
    EXPECT_EQ(file.texelFormat(), c.format) << c.name;
    nvtt::DdsLevel level;
    EXPECT_EQ(file.level(0, 0, level), c.format >= 0) << c.name;
    if (c.format >= 0) {
      EXPECT_EQ(level.size, c.level0Bytes) << c.name;
    }
  }
}

TEST(DdsFile, LevelsStopHalvingAtOne) {
  // 1024 cube of 32-bit float RGBA with 12 levels (one more than the chain):
  // level 11 repeats the 1 x 1 level. The file is sparse, so it costs no disk.
  Fields f;
  f.width = f.height = 1024;
  f.flags = kMipFlags;
  f.mipMapCount = 12;
  f.caps2 = 0xFE00;
  const std::string path = ddstest::tempPath("reader_big.dds");
  ddstest::writeFile(path, ddstest::header(f));
  uint64_t chain = 0;
  // 1024 >> 11 is 0, so without the clamp the twelfth level would add nothing. With it the chain
  // is 1398102 texels, or 22369632 bytes per face.
  for (int m = 0; m < 12; ++m) chain += uint64_t(std::max(1, 1024 >> m)) * std::max(1, 1024 >> m) * 16;
  // Only the 128 header bytes were written; this extends the file to its full length, and the
  // added part reads as zeros.
  std::filesystem::resize_file(path, 128 + 6 * chain);

  nvtt::DdsFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  nvtt::DdsLevel level;
  ASSERT_TRUE(file.level(0, 3, level));
  EXPECT_EQ(level.width, 128u);
  ASSERT_TRUE(file.level(5, 11, level));
  EXPECT_EQ(level.width, 1u);
  EXPECT_EQ(level.size, 16u);
  // The last level of the last face is the final 16 bytes of the file.
  EXPECT_EQ(level.offset, 128 + 6 * chain - 16);
  ASSERT_TRUE(file.level(2, 10, level));
  EXPECT_EQ(level.width, 1u);
  // Face 2 ends at 128 + 3 * chain, and its levels 10 and 11, both 1 x 1, take the last 32 bytes
  // before that.
  EXPECT_EQ(level.offset, 128 + 3 * chain - 32);
  EXPECT_FALSE(file.level(0, 12, level));

  std::filesystem::resize_file(path, 128 + 6 * chain - 1);
  // Reopening the same object must pick up the new file length. The header is still whole, so open
  // succeeds.
  ASSERT_TRUE(file.open(path.c_str()));
  EXPECT_FALSE(file.level(0, 0, level));  // one byte short anywhere refuses every level
  std::remove(path.c_str());
}

TEST(DdsFile, RefusesBadHeaders) {
  struct Case {
    const char* name;
    // Applied to a default Fields, so each case differs from a readable file only by its edit. The
    // lambdas capture nothing, which lets them convert to this plain function pointer.
    void (*edit)(Fields&);
    bool opens;  // whether open succeeds; level(0, 0) is refused in every case
  } cases[] = {
      {"width 0", [](Fields& f) { f.width = 0; }, false},
      {"height 0", [](Fields& f) { f.height = 0; }, false},
      {"depth 0 with DDSD_DEPTH", [](Fields& f) { f.flags |= 0x800000; f.depth = 0; }, false},
      {"absurd mip count", [](Fields& f) { f.flags = kMipFlags; f.mipMapCount = 0xFFFFFFFF; }, true},
      {"mip count 0", [](Fields& f) { f.flags = kMipFlags; f.mipMapCount = 0; }, true},
      {"huge extent", [](Fields& f) { f.width = f.height = 0xFFFFFFFF; }, true},
      {"huge depth", [](Fields& f) { f.flags |= 0x800000; f.depth = 0xFFFFFFFF; f.width = 0xFFFFFFFF; }, true},
      {"huge array", [](Fields& f) { f.dx10 = true; f.dxgiFormat = 2; f.arraySize = 0xFFFFFFFF; f.caps2 = 0x200; },
       true},
      {"unknown format", [](Fields& f) { f.fourCC = 0x12345678; }, true},
  };
  for (const Case& c : cases) {
    Fields f;
    c.edit(f);
    std::vector<uint8_t> bytes = ddstest::header(f);
    // This is the full 256 bytes that the unedited header calls for, so a refusal comes from the
    // edit and not from a short file.
    bytes.resize(bytes.size() + 4 * 4 * 16);
    const std::string path = ddstest::tempPath("reader_bad.dds");
    ddstest::writeFile(path, bytes);
    nvtt::DdsFile file;
    EXPECT_EQ(file.open(path.c_str()), c.opens) << c.name;
    nvtt::DdsLevel level;
    // Also runs after a failed open, where level must return false as well.
    EXPECT_FALSE(file.level(0, 0, level)) << c.name;
  }

  nvtt::DdsFile file;
  EXPECT_FALSE(file.open(ddstest::tempPath("does/not/exist.dds").c_str()));
  EXPECT_FALSE(file.open(nullptr));
  std::vector<uint8_t> wrongMagic = ddstest::header(Fields());
  // Replaces the space that ends "DDS "; the rest is a valid header with enough data, leaving the
  // magic as the sole reason to refuse.
  wrongMagic[3] = 'X';
  wrongMagic.resize(wrongMagic.size() + 256);
  ddstest::writeFile(ddstest::tempPath("reader_magic.dds"), wrongMagic);
  EXPECT_FALSE(file.open(ddstest::tempPath("reader_magic.dds").c_str()));
}

TEST(DdsFile, EveryPrefixIsRefused) {
  for (bool dx10 : {false, true}) {
    const std::vector<uint8_t> whole = floatCube(dx10);
    const std::string path = ddstest::tempPath("reader_prefix.dds");
    const size_t headers = dx10 ? 148 : 128;
    // Runs from the empty file up to and including the whole one, so the last pass is the one
    // where levels must succeed.
    for (size_t n = 0; n <= whole.size(); ++n) {
      ddstest::writeFile(path, std::vector<uint8_t>(whole.begin(), whole.begin() + n));
      nvtt::DdsFile file;
      const bool opened = file.open(path.c_str());
      ASSERT_EQ(opened, n >= headers) << n;
      if (!opened) continue;
      // Only the whole file gives levels; a shorter one gives none, not even the first.
      nvtt::DdsLevel level;
      ASSERT_EQ(file.level(0, 0, level), n == whole.size()) << n;
      ASSERT_EQ(file.level(5, 2, level), n == whole.size()) << n;
    }
  }
}

}  // namespace

namespace {

// withBytes hands out the same bytes as readAt, whether it maps a large range
// (at offsets on and off a page boundary) or copies a small one, passes on the
// result of its callback, and calls nothing for a range outside the file.
TEST(DdsFile, WithBytesGivesTheRangeAsReadAtDoes) {
  std::vector<uint8_t> bytes = floatCube(false);
  const size_t large = size_t(3) << 20;
  // Unlike the cube's pattern, this one doesn't repeat every 256 bytes: moving by 4096 changes a
  // byte by 0x77 or 0x78, so a range mapped from the wrong page shows.
  for (size_t i = 0; i < large; ++i) bytes.push_back(uint8_t(i * 2654435761u >> 24));
  const std::string path = ddstest::tempPath("with_bytes.dds");
  ddstest::writeFile(path, bytes);
  nvtt::DdsFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  // The ranges include the cube's data right after the header, one that runs exactly to the end of
  // the file, and an empty one at the end, which must be accepted.
  struct Range {
    uint64_t offset, size;
  } ranges[] = {{0, 16}, {128, 2016}, {4096, large - 4096}, {4097, large - 4097}, {128 + 13, (size_t(2) << 20) + 5},
                {bytes.size() - (size_t(1) << 20), size_t(1) << 20}, {bytes.size(), 0}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(testing::Message() << r.offset << " + " << r.size);
    std::vector<uint8_t> expected(r.size), got;
    ASSERT_TRUE(file.readAt(r.offset, expected.data(), r.size));
    EXPECT_TRUE(file.withBytes(r.offset, r.size, [&](const void* p) {
      // The bytes are copied inside the callback, so nothing here relies on p after withBytes
      // returns. As got starts out empty, a non-empty range matches only if the callback ran.
      got.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + r.size);
      return true;
    }));
    EXPECT_TRUE(got == expected);
  }
  EXPECT_FALSE(file.withBytes(4096, large - 4096, [](const void*) { return false; }));
  int calls = 0;
  // Returns true whenever it runs, so a false result below can't come from the callback, and calls
  // shows that it was not reached.
  const auto count = [&](const void*) { return ++calls > 0; };
  EXPECT_FALSE(file.withBytes(bytes.size() - 10, 11, count));
  EXPECT_FALSE(file.withBytes(1, UINT64_MAX, count));
  EXPECT_FALSE(file.withBytes(UINT64_MAX, 2, count));
  EXPECT_EQ(calls, 0);
  // An object that has never opened a file must refuse too, without calling back.
  EXPECT_FALSE(nvtt::DdsFile().withBytes(0, 1, count));
  EXPECT_EQ(calls, 0);
}

}  // namespace
