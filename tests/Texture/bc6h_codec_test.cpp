#include "bc6h/bc6h.h"
#include "bc6h/bc6h_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace nvtt::bc6h;

float RoundToHalf(float v) { return HalfToFloat(FloatToHalf(v)); }

struct Block {
  float rgb[16][3];
};

Block RoundTrip(const Block& in) {
  uint8_t bytes[16];
  EncodeBlock(in.rgb, bytes);
  Block out;
  DecodeBlock(bytes, out.rgb);
  return out;
}

// |ln(decoded / reference)| of the worst channel of the worst texel.
double WorstLogError(const Block& in, const Block& out) {
  double worst = 0.0;
  for (int t = 0; t < 16; ++t)
    for (int c = 0; c < 3; ++c) {
      double ref = RoundToHalf(in.rgb[t][c]);
      worst = std::max(worst, std::fabs(std::log(std::max<double>(out.rgb[t][c], 1e-30) / ref)));
    }
  return worst;
}

TEST(Bc6hHalf, ConvertsWithRoundingToNearestEvenAndClamps) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in;
    uint16_t half;
  } cases[] = {
      {1.0f, 0x3C00},
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7BFF},  // would round to infinity
      {1e30f, 0x7BFF},
      {inf, 0x7BFF},
      {-1.0f, 0},
      {-inf, 0},
      {std::nanf(""), 0},
      {1.0f + 1.0f / 2048.0f, 0x3C00},  // tie, to even
      {1.0f + 3.0f / 2048.0f, 0x3C02},  // tie, to even upwards
      {2047.5f / 1024.0f, 0x3FFF + 1},  // tie at the top of the mantissa carries into the exponent
      {6.103515625e-05f, 0x0400},       // smallest normal
      {5.9604644775390625e-08f, 0x0001},  // smallest subnormal
      {2.98023223876953125e-08f, 0x0000},  // half of it: tie, to even
      {8.940696716308594e-08f, 0x0002},    // 1.5 of it: tie, to even
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToHalf(c.in), c.half) << c.in;
  for (uint32_t h = 0; h <= 0x7BFF; ++h) ASSERT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h);
}

// Fields written for a mode read back unchanged: catches a layout that is not a
// permutation of the block's bits (overlaps, gaps, wrong widths).
TEST(Bc6hFormat, FieldsSurviveWriteAndRead) {
  std::mt19937 rng(3);
  for (int mode = 0; mode < kModeCount; ++mode) {
    const ModeInfo& info = kModes[mode];
    for (int n = 0; n < 50; ++n) {
      int fields[kFieldCount] = {};
      for (int c = 0; c < 3; ++c) {
        fields[c] = int(rng() & ((1u << info.endpointBits) - 1));
        for (int e = 1; e < info.regions * 2; ++e) fields[e * 3 + c] = int(rng() & ((1u << info.deltaBits[c]) - 1));
      }
      if (info.regions == 2) fields[kPartitionField] = int(rng() % 32);
      uint8_t indices[16];
      for (auto& i : indices) i = uint8_t(rng() % (info.regions == 2 ? 8 : 16));
      indices[0] &= info.regions == 2 ? 3 : 7;
      if (info.regions == 2) indices[kAnchors[fields[kPartitionField]]] &= 3;
      uint8_t block[16];
      WriteBlock(mode, fields, indices, block);
      ASSERT_EQ(BlockMode(block), mode);
      int back[kFieldCount];
      ReadFields(mode, block, back);
      for (int f = 0; f < kFieldCount; ++f) ASSERT_EQ(back[f], fields[f]) << "mode " << mode + 1 << " field " << f;
    }
  }
}

TEST(Bc6hDecode, ReservedModesDecodeToZero) {
  for (int value : {0x13, 0x17, 0x1B, 0x1F}) {
    uint8_t block[16];
    std::memset(block, 0xA5, sizeof(block));
    block[0] = uint8_t((block[0] & ~0x1F) | value);
    ASSERT_EQ(BlockMode(block), -1);
    float rgb[16][3];
    DecodeBlock(block, rgb);
    for (auto& texel : rgb)
      for (float v : texel) EXPECT_EQ(v, 0.0f) << "mode value " << value;
  }
}

TEST(Bc6hEncode, ConstantBlocksAreExactAtHalfPrecision) {
  const float values[][3] = {
      {0.0f, 0.0f, 0.0f},      {1.0f, 1.0f, 1.0f},   {0.25f, 3.0f, 100.0f},  {65504.0f, 65504.0f, 65504.0f},
      {1e-7f, 2e-6f, 3e-5f},   {0.1f, 0.2f, 0.3f},   {50000.0f, 1.0f, 0.0f}, {1234.567f, 0.001234f, 7.77f},
  };
  for (const auto& v : values) {
    Block in;
    for (auto& texel : in.rgb) std::copy(v, v + 3, texel);
    Block out = RoundTrip(in);
    for (const auto& texel : out.rgb)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(texel[c], RoundToHalf(v[c])) << v[0] << " " << v[1] << " " << v[2];
  }
}

TEST(Bc6hEncode, OutOfRangeInputIsClampedBeforeEncoding) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const float inputs[][3] = {{-1.0f, nan, 1e9f}, {-inf, inf, nan}, {nan, -0.0f, 70000.0f}};
  const float expected[][3] = {{0.0f, 0.0f, 65504.0f}, {0.0f, 65504.0f, 0.0f}, {0.0f, 0.0f, 65504.0f}};
  for (int i = 0; i < 3; ++i) {
    Block in;
    for (auto& texel : in.rgb) std::copy(inputs[i], inputs[i] + 3, texel);
    Block out = RoundTrip(in);
    for (const auto& texel : out.rgb)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(texel[c], expected[i][c]) << "case " << i << " channel " << c;
  }
}

// Smooth blocks, as in skies: ramps along x, y and the diagonal. The bounds are what the
// format allows: 16 levels along one line in the half-float space, which a tinted ramp
// across octaves bends away from.
TEST(Bc6hEncode, GradientsStayClose) {
  struct Case {
    float low, high;       // range of the ramp over the block
    bool exponential;      // equal ratios per step instead of equal differences
    float green, blue;     // tint: channel = factor * value (+ 0.1 * low for a bent blue)
    bool bentBlue;
    int dx, dy;
    double bound;          // worst |ln(decoded / reference)|
  } cases[] = {
      {1.0f, 2.0f, false, 1.0f, 1.0f, false, 1, 0, 0.011},
      {0.01f, 0.0199f, false, 1.0f, 1.0f, false, 0, 1, 0.013},
      {100.0f, 400.0f, true, 1.0f, 1.0f, false, 1, 1, 0.06},
      {1.0f, 16.0f, true, 1.0f, 1.0f, false, 1, 2, 0.09},
      {1.0f, 1.9f, false, 0.8f, 0.6f, false, 1, 0, 0.042},
      {1.0f, 2.0f, true, 0.8f, 0.5f, true, 1, 0, 0.056},
      {0.5f, 0.6f, true, 0.8f, 0.5f, true, 1, 2, 0.015},
  };
  for (const Case& c : cases) {
    Block in;
    for (int t = 0; t < 16; ++t) {
      float s = float((t % 4) * c.dx + (t / 4) * c.dy) / float(3 * (c.dx + c.dy));
      float v = c.exponential ? c.low * std::pow(c.high / c.low, s) : c.low + (c.high - c.low) * s;
      in.rgb[t][0] = v, in.rgb[t][1] = c.green * v, in.rgb[t][2] = c.blue * v + (c.bentBlue ? 0.1f * c.low : 0.0f);
    }
    EXPECT_LT(WorstLogError(in, RoundTrip(in)), c.bound) << c.low << ".." << c.high;
  }
}

// One texel of 50000 among texels near 1, at every position of the block.
TEST(Bc6hEncode, BrightSunTexelSurvives) {
  std::mt19937 rng(50000);
  std::uniform_real_distribution<float> sky(0.8f, 1.2f);
  for (int sun = 0; sun < 16; ++sun) {
    Block in;
    for (int t = 0; t < 16; ++t)
      for (int c = 0; c < 3; ++c) in.rgb[t][c] = sky(rng) * (c == 2 ? 1.3f : 1.0f);
    for (int c = 0; c < 3; ++c) in.rgb[sun][c] = 50000.0f;
    Block out = RoundTrip(in);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.rgb[sun][c], 50000.0f, 0.03f * 50000.0f) << "sun at " << sun;
    // The sky around it must not be crushed either.
    for (int t = 0; t < 16; ++t) {
      if (t == sun) continue;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.rgb[t][c], in.rgb[t][c], 0.35f * in.rgb[t][c]) << t;
    }
  }
}

// Two tinted ramps laid out as a partition's shape: no single line fits all the colours,
// so a two-region mode must find that shape and reproduce both ramps closely.
TEST(Bc6hEncode, TwoRegionBlocksUseTheirPartition) {
  for (int p : {0, 13, 17, 22, 31}) {
    Block in;
    for (int t = 0; t < 16; ++t) {
      float s = 1.0f + 0.01f * float(t);
      if ((kPartitions[p] >> t) & 1) {
        in.rgb[t][0] = 0.8f, in.rgb[t][1] = 0.7f * s, in.rgb[t][2] = 1.0f;
      } else {
        in.rgb[t][0] = 0.7f * s, in.rgb[t][1] = 0.9f, in.rgb[t][2] = 0.75f;
      }
    }
    uint8_t bytes[16];
    EncodeBlock(in.rgb, bytes);
    int mode = BlockMode(bytes);
    ASSERT_GE(mode, 0);
    ASSERT_EQ(kModes[mode].regions, 2) << "partition " << p;
    int fields[kFieldCount];
    ReadFields(mode, bytes, fields);
    EXPECT_EQ(fields[kPartitionField], p);
    Block out;
    DecodeBlock(bytes, out.rgb);
    EXPECT_LT(WorstLogError(in, out), 0.03) << "partition " << p;
  }
}

// Squared error on half-float bit patterns, the measure the encoder minimises.
double HalfError(const Block& in, const uint8_t bytes[16]) {
  uint16_t half[16][3];
  DecodeBlockHalf(bytes, half);
  double sum = 0.0;
  for (int t = 0; t < 16; ++t)
    for (int c = 0; c < 3; ++c) {
      double d = double(half[t][c]) - double(FloatToHalf(in.rgb[t][c]));
      sum += d * d;
    }
  return sum;
}

// A plain encoding: mode 11 with the per-channel extremes as endpoints and the best
// index for every texel.
void PlainEncode(const Block& in, uint8_t bytes[16]) {
  int lo[3] = {0x7BFF, 0x7BFF, 0x7BFF}, hi[3] = {0, 0, 0};
  for (const auto& texel : in.rgb)
    for (int c = 0; c < 3; ++c) lo[c] = std::min<int>(lo[c], FloatToHalf(texel[c])), hi[c] = std::max<int>(hi[c], FloatToHalf(texel[c]));
  int fields[kFieldCount] = {};
  int palette[16][3];
  for (int c = 0; c < 3; ++c) {
    fields[c] = std::min(1023, lo[c] * 64 / 31 >> 6), fields[3 + c] = std::min(1023, (hi[c] * 64 / 31 + 63) >> 6);
    for (int i = 0; i < 16; ++i)
      palette[i][c] = FinishUnquantize(Interpolate(Unquantize(fields[c], 10), Unquantize(fields[3 + c], 10), kWeights4[i]));
  }
  uint8_t indices[16];
  for (int t = 0; t < 16; ++t) {
    double best = 1e300;
    for (int i = 0; i < (t == 0 ? 8 : 16); ++i) {
      double e = 0.0;
      for (int c = 0; c < 3; ++c) e += std::pow(double(palette[i][c] - FloatToHalf(in.rgb[t][c])), 2.0);
      if (e < best) best = e, indices[t] = uint8_t(i);
    }
  }
  WriteBlock(10, fields, indices, bytes);
}

// Random HDR blocks over a range of dynamic ranges, tints and noise: far better than the
// plain encoding overall and never much worse on a block (the search is not exhaustive).
TEST(Bc6hEncode, RandomHdrBlocksBeatAPlainEncoding) {
  struct Case {
    float octaves;  // dynamic range inside a block
    float noise;    // independent per-channel variation of each texel
    double meanBound;  // mean over blocks of the worst |ln(decoded / reference)|
  } cases[] = {{1.0f, 0.0f, 0.05}, {8.0f, 0.0f, 0.23}, {2.0f, 0.02f, 0.08}, {4.0f, 0.3f, 0.26}};
  std::mt19937 rng(12);
  for (const Case& c : cases) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    double sum = 0.0, worstRatio = 0.0, oursTotal = 0.0, plainTotal = 0.0;
    const int blocks = 200;
    for (int n = 0; n < blocks; ++n) {
      float base = std::exp2(unit(rng) * 22.0f - 10.0f);
      float tint[3] = {0.5f + unit(rng), 0.5f + unit(rng), 0.5f + unit(rng)};
      Block in;
      for (auto& texel : in.rgb) {
        float v = base * std::exp2((unit(rng) - 0.5f) * c.octaves);
        for (int ch = 0; ch < 3; ++ch) texel[ch] = std::min(v * tint[ch] * (1.0f + c.noise * (unit(rng) - 0.5f)), 60000.0f);
      }
      uint8_t ours[16], plain[16];
      EncodeBlock(in.rgb, ours);
      PlainEncode(in, plain);
      double e1 = HalfError(in, ours), e2 = HalfError(in, plain);
      worstRatio = std::max(worstRatio, e1 / std::max(e2, 1.0));
      oursTotal += e1, plainTotal += e2;
      Block out;
      DecodeBlock(ours, out.rgb);
      sum += WorstLogError(in, out);
    }
    EXPECT_LT(sum / blocks, c.meanBound) << c.octaves << " octaves, noise " << c.noise;
    EXPECT_LT(worstRatio, 1.1) << c.octaves << " octaves, noise " << c.noise;
    EXPECT_LT(oursTotal, 0.25 * plainTotal) << c.octaves << " octaves, noise " << c.noise;
  }
}

// The thorough search of small images tries everything the fast one does and more: over
// many blocks of each kind it must come out ahead.
TEST(Bc6hEncode, ThoroughSearchBeatsTheFastOne) {
  struct Case {
    const char* name;
    float octaves;  // dynamic range inside a block
    float noise;    // independent per-channel variation of each texel
  } cases[] = {{"smooth", 1.0f, 0.0f}, {"wide range", 8.0f, 0.0f}, {"grainy", 2.0f, 0.05f}, {"noisy", 4.0f, 0.3f}};
  std::mt19937 rng(26);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (const Case& c : cases) {
    double fast = 0.0, thorough = 0.0;
    for (int n = 0; n < 200; ++n) {
      float base = std::exp2(unit(rng) * 22.0f - 10.0f);
      Block in;
      for (auto& texel : in.rgb) {
        float v = base * std::exp2((unit(rng) - 0.5f) * c.octaves);
        for (float& value : texel) value = v * (1.0f + c.noise * (unit(rng) - 0.5f));
      }
      uint8_t bytes[16];
      EncodeBlock(in.rgb, bytes, Search::Fast);
      fast += HalfError(in, bytes);
      EncodeBlock(in.rgb, bytes, Search::Thorough);
      thorough += HalfError(in, bytes);
    }
    EXPECT_LT(thorough, 0.99 * fast) << c.name;
  }
}

// The instruction-set paths do the same arithmetic in the same order: any difference in
// a block is a fault in one of them. Random blocks of every kind the search meets (flat,
// smooth, noisy, wide-range, with zeros, negatives and values past the half range), in
// both searches.
struct PathCase {
  EncoderPath path;
  Search search;
  const char* name;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class Bc6hPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Bc6hPaths, GiveTheBaselineBytes) {
  const PathCase& c = GetParam();
  if (!HasEncoderPath(c.path)) GTEST_SKIP() << "the CPU lacks " << c.name;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int blocks = c.search == Search::Fast ? 4000 : 400;
  for (int n = 0; n < blocks; ++n) {
    float base = std::exp2(unit(rng) * 30.0f - 14.0f);
    float octaves = float(n % 5) * 3.0f, noise = float(n % 3) * 0.2f;
    Block in;
    for (auto& texel : in.rgb) {
      float v = base * std::exp2((unit(rng) - 0.5f) * octaves);
      for (float& value : texel) value = v * (1.0f + noise * (unit(rng) - 0.5f));
    }
    if (n % 7 == 0) in.rgb[n % 16][n % 3] = n % 2 ? -1.0f : 0.0f;
    if (n % 11 == 0) in.rgb[(n + 5) % 16][0] = 1e6f;
    uint8_t baseline[16], other[16];
    EncodeBlock(EncoderPath::Baseline, in.rgb, baseline, c.search);
    EncodeBlock(c.path, in.rgb, other, c.search);
    ASSERT_EQ(std::memcmp(baseline, other, 16), 0) << "block " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Bc6hEncode, Bc6hPaths,
                         ::testing::Values(PathCase{EncoderPath::Avx2, Search::Fast, "Avx2Fast"},
                                           PathCase{EncoderPath::Avx2, Search::Thorough, "Avx2Thorough"},
                                           PathCase{EncoderPath::Avx512, Search::Fast, "Avx512Fast"},
                                           PathCase{EncoderPath::Avx512, Search::Thorough, "Avx512Thorough"}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A test picture with texture and a wide range.
std::vector<float> Picture(int width, int height, int channel) {
  std::vector<float> plane(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      plane[size_t(y) * width + x] =
          std::exp2(float((x * 7 + y * 13 + channel * 5) % 23) * 0.7f - 6.0f) * (1.0f + 0.1f * float((x * y) % 5));
  return plane;
}

// Edge blocks repeat the last column and row: encoding the image gives the same bytes as
// encoding each block with its texels replicated by hand, in the image's search.
TEST(Bc6hImage, PartialBlocksReplicateEdgeTexels) {
  const int sizes[] = {1, 2, 3, 5, 6, 7};
  for (int width : sizes)
    for (int height : sizes) {
      std::vector<float> planes[3] = {Picture(width, height, 0), Picture(width, height, 1), Picture(width, height, 2)};
      int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
      std::vector<uint8_t> out(size_t(blocksX) * blocksY * 16);
      EncodeImage(planes[0].data(), planes[1].data(), planes[2].data(), width, height, out.data());
      for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
          Block in;
          for (int t = 0; t < 16; ++t) {
            int x = std::min(bx * 4 + t % 4, width - 1), y = std::min(by * 4 + t / 4, height - 1);
            for (int c = 0; c < 3; ++c) in.rgb[t][c] = planes[c][size_t(y) * width + x];
          }
          uint8_t expected[16];
          EncodeBlock(in.rgb, expected, ImageSearch(width, height));
          ASSERT_EQ(std::memcmp(expected, &out[(size_t(by) * blocksX + bx) * 16], 16), 0)
              << width << "x" << height << " block " << bx << "," << by;
        }
    }
}

TEST(Bc6hImage, OneTexelImageDecodesToItsTexel) {
  const float r = 3.5f, g = 0.125f, b = 1000.0f;
  uint8_t out[16];
  EncodeImage(&r, &g, &b, 1, 1, out);
  float rgb[16][3];
  DecodeBlock(out, rgb);
  EXPECT_EQ(rgb[0][0], r);
  EXPECT_EQ(rgb[0][1], g);
  EXPECT_EQ(rgb[0][2], b);
}

TEST(Bc6hImage, SameBytesForAnyThreadCount) {
  const int width = 93, height = 61;  // partial blocks on both edges, uneven rows per thread
  std::vector<float> planes[3] = {Picture(width, height, 0), Picture(width, height, 1), Picture(width, height, 2)};
  size_t size = size_t((width + 3) / 4) * ((height + 3) / 4) * 16;
  std::vector<uint8_t> reference(size);
  EncodeImage(planes[0].data(), planes[1].data(), planes[2].data(), width, height, reference.data(), 1);
  for (int threads : {0, 2, 3, 7, 64}) {
    std::vector<uint8_t> out(size, 0xCD);
    EncodeImage(planes[0].data(), planes[1].data(), planes[2].data(), width, height, out.data(), threads);
    EXPECT_EQ(out, reference) << threads << " threads";
  }
}

}  // namespace
