#include <nvtt/nvtt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dds_bytes.h"
#include "parallel.h"
#include "tests/platform/test_platform.h"

namespace {

// Restores the default thread count however a test ends.
struct ThreadCount {
  explicit ThreadCount(int n) { nvtt::setThreadCount(n); }
  ~ThreadCount() { nvtt::setThreadCount(0); }
};

TEST(ParallelFor, CoversEveryIndexOnceInRangesOfAtLeastTheGrain) {
  struct Case {
    size_t count, grain;
    int threads;
  } cases[] = {
      {0, 1, 4},      {1, 1, 4},      {5, 10, 4},  // fewer than a grain: one range
      {1000, 1, 7},   {1000, 999, 7}, {1001, 100, 3}, {65537, 64, 16}, {100, 0, 4},  // grain 0 acts as 1
      {1000, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " by " << c.grain << " on " << c.threads);
    ThreadCount threads(c.threads);
    std::vector<std::atomic<int>> visits(c.count);
    std::mutex mutex;
    std::vector<std::pair<size_t, size_t>> ranges;
    nvtt::parallelFor(c.count, c.grain, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) ++visits[i];
      std::lock_guard<std::mutex> lock(mutex);
      ranges.push_back({begin, end});
    });
    for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(visits[i], 1) << "index " << i;
    for (const auto& [begin, end] : ranges) {
      EXPECT_LT(begin, end);
      if (end != c.count) {
        EXPECT_GE(end - begin, std::max<size_t>(c.grain, 1));
      }
    }
    if (c.count <= std::max<size_t>(c.grain, 1) || c.threads == 1) {
      EXPECT_LE(ranges.size(), 1u);
    }
  }
}

// The kept threads serve loops inside loops, loops of several callers at once
// and a body that throws, and each loop still covers its range exactly once.
TEST(ParallelFor, NestedConcurrentAndFailingLoopsFinish) {
  ThreadCount threads(6);
  const auto countVisits = [](size_t count, std::vector<std::atomic<int>>& visits) {
    nvtt::parallelFor(count, 1, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) ++visits[i];
    });
  };
  {
    SCOPED_TRACE("nested");
    std::vector<std::vector<std::atomic<int>>> inner(40);
    for (auto& v : inner) v = std::vector<std::atomic<int>>(50);
    nvtt::parallelFor(inner.size(), 1, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) countVisits(inner[i].size(), inner[i]);
    });
    for (const auto& v : inner)
      for (const auto& n : v) ASSERT_EQ(n, 1);
  }
  {
    SCOPED_TRACE("concurrent");
    std::vector<std::vector<std::atomic<int>>> perCaller(4);
    for (auto& v : perCaller) v = std::vector<std::atomic<int>>(5000);
    std::vector<std::thread> callers;
    for (auto& v : perCaller)
      callers.emplace_back([&v, &countVisits] {
        for (int round = 0; round < 20; ++round) countVisits(v.size(), v);
      });
    for (std::thread& t : callers) t.join();
    for (const auto& v : perCaller)
      for (const auto& n : v) ASSERT_EQ(n, 20);
  }
  {
    SCOPED_TRACE("throwing");
    std::atomic<int> calls{0};
    EXPECT_THROW(nvtt::parallelFor(100, 1,
                                   [&](size_t begin, size_t) {
                                     ++calls;
                                     if (begin == 0) throw std::runtime_error("range 0");
                                   }),
                 std::runtime_error);
    EXPECT_GE(calls, 1);
    std::vector<std::atomic<int>> after(300);
    countVisits(after.size(), after);
    for (const auto& n : after) ASSERT_EQ(n, 1);
  }
}

// Items stored from an address `offset` bytes past a 2 MB boundary; the
// address is only computed with, never written.
struct StoredCase {
  const char* name;
  size_t offset, count, itemBytes;
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class ParallelForStored : public testing::TestWithParam<StoredCase> {};

// Each item is visited once, and a range starts exactly where an item first
// reaches a 2 MB boundary: no two threads write into one 2 MB block.
TEST_P(ParallelForStored, SplitsAtTheFirstItemOfEach2MbBlock) {
  constexpr size_t kBlock = size_t(2) << 20;
  const StoredCase& c = GetParam();
  ThreadCount threads(7);
  const uintptr_t out = uintptr_t(64) * kBlock + c.offset;
  std::vector<std::atomic<int>> visits(c.count);
  std::mutex mutex;
  std::vector<size_t> starts;
  nvtt::parallelForStored(reinterpret_cast<const void*>(out), c.count, c.itemBytes, [&](size_t begin, size_t end) {
    EXPECT_LT(begin, end);
    for (size_t i = begin; i < end; ++i) ++visits[i];
    std::lock_guard<std::mutex> lock(mutex);
    starts.push_back(begin);
  });
  for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(visits[i], 1) << "item " << i;
  std::vector<size_t> expected;
  for (size_t i = 0; i < c.count; ++i) {
    const uintptr_t at = out + i * c.itemBytes;
    // Item i reaches a boundary in (start of item i - 1, start of item i].
    if (i == 0 || at / kBlock != (at - c.itemBytes) / kBlock) expected.push_back(i);
  }
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelForStored,
                         testing::Values(StoredCase{"Empty", 0, 0, 16},
                                         StoredCase{"WithinOneBlock", 100, 1000, 16},
                                         StoredCase{"AlignedBytes", 0, 5 * (size_t(1) << 20) + 3, 1},
                                         StoredCase{"FloatTexelsAfterAHeader", 148, 400000, 16},
                                         StoredCase{"HalfTexelsAcrossBoundaries", 4, 800001, 8}),
                         [](const testing::TestParamInfo<StoredCase>& info) { return info.param.name; });

std::vector<float> pattern(int w, int h, int face) {
  std::vector<float> v(size_t(w) * h * 4);
  for (size_t i = 0; i < v.size(); ++i) v[i] = std::exp(std::sin(float(i * 13 + size_t(face) * 7)) * 6.0f);
  return v;
}

std::vector<uint16_t> halves(int w, int h) {
  std::vector<uint16_t> v(size_t(w) * h * 4);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint16_t(0x3000 + (i * 2654435761u >> 20) % 0x3000);
  return v;
}

struct Texture {
  const char* name;
  nvtt::TextureType type;
  int width, height, maxLevel, maxExtent;
  nvtt::InputFormat input;
  int bits;  // 32 or 16 float, 0 for BC6H
  bool givenSecondLevel;
};

// Runs process for a texture into path; large enough that every loop is split.
bool processInto(const Texture& r, const std::string& path) {
  nvtt::InputOptions input;
  input.setTextureLayout(r.type, r.width, r.height);
  input.setFormat(r.input);
  input.setMipmapGeneration(true, r.maxLevel);
  if (r.maxExtent) input.setMaxExtents(r.maxExtent);
  const int faces = r.type == nvtt::TextureType_Cube ? 6 : 1;
  for (int f = 0; f < faces; ++f) {
    if (r.input == nvtt::InputFormat_RGBA_16F) {
      EXPECT_TRUE(input.setMipmapData(halves(r.width, r.height).data(), r.width, r.height, 1, f, 0));
    } else {
      EXPECT_TRUE(input.setMipmapData(pattern(r.width, r.height, f).data(), r.width, r.height, 1, f, 0));
    }
    if (r.givenSecondLevel) {
      EXPECT_TRUE(input.setMipmapData(pattern(r.width / 2, r.height / 2, f + 10).data(), r.width / 2,
                                      r.height / 2, 1, f, 1));
    }
  }
  nvtt::CompressionOptions compression;
  if (r.bits == 0) {
    compression.setFormat(nvtt::Format_BC6);
  } else {
    compression.setFormat(nvtt::Format_RGB);
    compression.setPixelType(nvtt::PixelType_Float);
    compression.setPixelFormat(uint8_t(r.bits), uint8_t(r.bits), uint8_t(r.bits), uint8_t(r.bits));
  }
  nvtt::OutputOptions output;
  output.setFileName(path.c_str());
  return nvtt::Compressor().process(input, compression, output);
}

// The file process writes for a run: a regular file, which is written through its mapped pages.
std::vector<uint8_t> processed(const Texture& r, const std::string& path) {
  EXPECT_TRUE(processInto(r, path));
  return ddstest::readFile(path);
}

// The bytes process writes into a pipe, which can only be written as a stream.
std::vector<uint8_t> streamed(const Texture& r) {
  return test_platform::DrainPipe([&](const std::string& path) { EXPECT_TRUE(processInto(r, path)); });
}

// The bytes of a file do not depend on how many threads made them, nor on
// whether it was mapped or streamed: the top level given as it is, converted,
// or filtered to the maximum extent; odd extents; given lower levels; each
// output format. The cases share one path, so a mapped file also replaces a
// longer or shorter one.
TEST(ParallelCompressor, FilesDoNotDependOnTheThreadCount) {
  const Texture textures[] = {
      {"float cube", nvtt::TextureType_Cube, 192, 192, 7, 0, nvtt::InputFormat_RGBA_32F, 32, false},
      {"odd float", nvtt::TextureType_2D, 613, 411, -1, 0, nvtt::InputFormat_RGBA_32F, 32, false},
      {"shrunk half", nvtt::TextureType_2D, 613, 411, -1, 500, nvtt::InputFormat_RGBA_32F, 16, false},
      {"half input", nvtt::TextureType_2D, 512, 384, 3, 0, nvtt::InputFormat_RGBA_16F, 32, false},
      {"given level", nvtt::TextureType_2D, 512, 384, 4, 0, nvtt::InputFormat_RGBA_32F, 16, true},
      {"bc6h", nvtt::TextureType_2D, 613, 411, -1, 0, nvtt::InputFormat_RGBA_32F, 0, false},
  };
  const std::string path = ddstest::tempPath("threads.dds");
  for (const Texture& r : textures) {
    SCOPED_TRACE(r.name);
    std::vector<uint8_t> single, many, stream;
    {
      ThreadCount threads(1);
      single = processed(r, path);
    }
    {
      ThreadCount threads(7);
      many = processed(r, path);
      stream = streamed(r);
    }
    ASSERT_GT(single.size(), 128u);
    EXPECT_TRUE(single == many);
    EXPECT_TRUE(single == stream);
  }
}

// A NaN texel stays NaN through the mip filter with its payload; of two, the
// first in row order decides, so the bytes are the same on every build.
TEST(ParallelCompressor, NaNPayloadsOfFilteredLevels) {
  const auto nan = [](uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  const float a = nan(0x7FC00123), b = nan(0xFFC00456);
  struct Case {
    int at1, at2;  // texels of the 2 x 2 red channel set to a and b (-1: none)
    uint32_t expected;
  } cases[] = {{3, -1, 0x7FC00123}, {1, 2, 0x7FC00123}, {2, 1, 0xFFC00456}, {1, 0, 0xFFC00456}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at1 << " " << c.at2);
    std::vector<float> texels(16, 1.0f);
    texels[size_t(c.at1) * 4] = a;
    if (c.at2 >= 0) texels[size_t(c.at2) * 4] = b;
    nvtt::InputOptions input;
    input.setTextureLayout(nvtt::TextureType_2D, 2, 2);
    input.setFormat(nvtt::InputFormat_RGBA_32F);
    ASSERT_TRUE(input.setMipmapData(texels.data(), 2, 2));
    nvtt::CompressionOptions compression;
    compression.setFormat(nvtt::Format_RGB);
    compression.setPixelType(nvtt::PixelType_Float);
    compression.setPixelFormat(32, 32, 32, 32);
    const std::string path = ddstest::tempPath("nan.dds");
    nvtt::OutputOptions output;
    output.setFileName(path.c_str());
    ASSERT_TRUE(nvtt::Compressor().process(input, compression, output));
    const std::vector<uint8_t> file = ddstest::readFile(path);
    ASSERT_EQ(file.size(), 128u + 16 * 5);
    EXPECT_EQ(ddstest::get32(file, 128 + 64), c.expected);  // red of the 1 x 1 level
    EXPECT_EQ(ddstest::get32(file, 128 + 68), 0x3F800000u);  // green 1.0
  }
}

// A write that fails in the middle of a large file fails process once, with or
// without the writing thread.
TEST(ParallelCompressor, FullDiskFailsLargeFiles) {
  struct RecordingHandler : nvtt::ErrorHandler {
    std::vector<nvtt::Error> errors;
    void error(nvtt::Error e) override { errors.push_back(e); }
  };
  const std::string full = test_platform::FullDevice();
  if (full.empty()) GTEST_SKIP() << "Windows has no device that fails every write, as /dev/full does";
  for (int threads : {1, 7}) {
    for (int bits : {32, 16}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << bits << " bits");
      ThreadCount count(threads);
      nvtt::InputOptions input;
      input.setTextureLayout(nvtt::TextureType_Cube, 256, 256);
      input.setFormat(nvtt::InputFormat_RGBA_32F);
      for (int f = 0; f < 6; ++f) ASSERT_TRUE(input.setMipmapData(pattern(256, 256, f).data(), 256, 256, 1, f, 0));
      nvtt::CompressionOptions compression;
      compression.setFormat(nvtt::Format_RGB);
      compression.setPixelType(nvtt::PixelType_Float);
      compression.setPixelFormat(uint8_t(bits), uint8_t(bits), uint8_t(bits), uint8_t(bits));
      nvtt::OutputOptions output;
      RecordingHandler handler;
      output.setFileName(full.c_str());
      output.setErrorHandler(&handler);
      EXPECT_FALSE(nvtt::Compressor().process(input, compression, output));
      EXPECT_EQ(handler.errors, std::vector<nvtt::Error>{nvtt::Error_FileWrite});
    }
  }
}

}  // namespace
