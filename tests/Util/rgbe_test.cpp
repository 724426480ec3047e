/*
 * Tests reading and writing of RGBE (.hdr) images at three levels: conversion of single pixels,
 * the stream routines that code headers and run-length data, and the whole-file calls LoadRgbe and
 * SaveRgbe. Small helpers assemble files byte by byte, so a test can state exactly which malformed
 * input it feeds in. Load turns a call into an Outcome holding the image or the error, together
 * with the captured stderr text. Row order ties the levels together: SaveRgbe writes the last row
 * first and LoadRgbe turns the rows over again, while the stream routines keep the order they are
 * given. Many expectations pin exact messages and throw lines, so edits to Lib/Util/Rgbe.cpp that
 * shift lines need matching edits here.
 */
#include "Lib/Util/Rgbe.h"

#include <boost/exception/get_error_info.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/test_platform.h"

namespace fs = std::filesystem;
using tex_util::Extent;
using tex_util::RawTextureContainer;
using Bytes = std::vector<unsigned char>;

namespace {

// gtest builds a new fixture object for each test, so every test gets its own m_dir and the fixed
// file names cannot clash between tests.
class RgbeFiles : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return m_dir.file(name); }

  // Replaces a file of the same name, which lets loops reuse in.hdr for one case after another.
  std::string Write(const Bytes& bytes, const std::string& name = "in.hdr") const {
    // The stream is a temporary that is destroyed at the end of this statement, so the bytes are
    // flushed and the file is closed before the path is handed to a reader. Binary mode keeps
    // Windows from expanding line feeds.
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Path(name);
  }

  test_platform::TempDir m_dir{"rgbe_test_"};
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Takes the left side by value and appends to that copy, so chains of pieces leave the named
// operands unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Returns no bytes for n = 0. Each step copies what has been gathered so far, so the cost grows
// with the square of n; the largest counts used here are in the tens of thousands.
Bytes Repeat(const Bytes& b, size_t n) {
  Bytes out;
  for (size_t i = 0; i < n; ++i) out = out + b;
  return out;
}
// The size line names the height first: Header(7, 1) ends in "-Y 1 +X 7".
Bytes Header(int width, int height) {
  return Text("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n");
}
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The routines take streams; a temporary file stands in for memory, which
// not every C library can open as one.
FILE* StreamOf(const Bytes& bytes) {
  // tmpfile opens in binary update mode, so no byte is translated. The caller owns the stream and
  // must fclose it, which also deletes the file.
  FILE* f = tmpfile();
  EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  // Besides returning to the start, a reposition is required between writing and reading on the
  // same update stream.
  rewind(f);
  return f;
}
// Collects what a routine writes to a stream. The stream is closed here, so the callback must not
// close it.
Bytes Written(const std::function<void(FILE*)>& write) {
  FILE* f = tmpfile();
  write(f);
  rewind(f);
  Bytes out;
  // c is an int because a data byte of 255 must stay distinct from EOF; stored in a char, it could
  // end the loop early.
  for (int c; (c = fgetc(f)) != EOF;) out.push_back(static_cast<unsigned char>(c));
  fclose(f);
  return out;
}

struct Pixel {
  float r, g, b;
};
// Works out pixel values without RgbeToFloat, so expectations built on it do not depend on the
// code under test.
Pixel Decode(unsigned char r, unsigned char g, unsigned char b, unsigned char e) {
  // The exponent is stored with a bias of 128, and 8 more turn the mantissa byte into a fraction
  // of 256. For mantissa 128 and e = 129 this gives 128 * 2^-7 = 1. An exponent of 0 means black,
  // whatever the mantissas hold.
  const float f = e ? std::ldexp(1.0f, e - 136) : 0.0f;
  return {r * f, g * f, b * f};
}

std::vector<float> Values(const RawTextureContainer<float>& t) {
  // The cast on the first factor makes the whole product a size_t calculation.
  const size_t n = size_t(t.GetExtent().width) * t.GetExtent().height * t.GetNumChannels();
  return std::vector<float>(t.GetData(), t.GetData() + n);
}

// An image whose values are exactly representable, with stretches of equal
// pixels so that run-length scanlines hold both runs and literals.
RawTextureContainer<float> Representable(uint32_t width, uint32_t height, unsigned seed) {
  RawTextureContainer<float> img(Extent(width, height), 3);
  std::mt19937 rng(seed);
  Pixel p{};
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    // The first pixel must be drawn; later ones repeat their predecessor about two times in three,
    // which produces the runs.
    if (i == 0 || rng() % 3 == 0) {
      // Exponents run from 100 to 159, far from both the cut-off for tiny values and the
      // saturation limit. Together with a red mantissa of at least 128 this keeps each pixel
      // normalised, so encoding gives back the same four bytes. The order in which the arguments
      // below draw from rng is unspecified, so the values can differ between compilers; tests
      // compare with the returned image, not with stored bytes.
      const auto e = static_cast<unsigned char>(100 + rng() % 60);
      p = Decode(128 + rng() % 128, rng() % 256, rng() % 256, e);
    }
    img.GetData()[3 * i] = p.r;
    img.GetData()[3 * i + 1] = p.g;
    img.GetData()[3 * i + 2] = p.b;
  }
  return img;
}

// The result of one load. After a failure image is empty and message and line describe the
// exception; after a success message is empty and line is 0.
struct Outcome {
  std::optional<RawTextureContainer<float>> image;
  std::string stderrText;
  std::string message;
  int line = 0;
};

// Only Exception is turned into an Outcome; other types pass on to the caller, which is why the
// test for names that are not UTF-8 calls LoadRgbe directly.
Outcome Load(const std::string& path) {
  Outcome o;
  testing::internal::CaptureStderr();
  try {
    // If LoadRgbe throws, emplace is never reached and image stays empty, so testing image is
    // enough to tell success from failure.
    o.image.emplace(tex_util::LoadRgbe(path));
  } catch (const Exception& e) {
    if (auto m = boost::get_error_info<error_infos::ErrorMessage>(e)) o.message = *m;
    if (auto l = boost::get_error_info<boost::throw_line>(e)) o.line = *l;
    // The line numbers that tests expect are lines of Rgbe.cpp, so the file is checked here once
    // for every failing load.
    if (auto f = boost::get_error_info<boost::throw_file>(e)) {
      EXPECT_THAT(std::string(*f), testing::EndsWith("Lib/Util/Rgbe.cpp"));
    }
  }
  // Reached after success and after a caught failure alike. gtest allows one stderr capture at a
  // time, so this one has to end before the next Load begins.
  o.stderrText = testing::internal::GetCapturedStderr();
  return o;
}

// Writes the image's rows in order as run-length scanlines, as other writers would.
std::string WriteRle(const std::string& path, const RawTextureContainer<float>& img) {
  // Rows go out first to last, the opposite of SaveRgbe, so loading this file returns the image
  // upside down.
  FILE* f = fopen(path.c_str(), "wb");
  EXPECT_EQ(RGBE_WriteHeader(f, img.GetExtent().width, img.GetExtent().height, nullptr), 0);
  EXPECT_EQ(RGBE_WritePixels_RLE(f, img.GetData(), img.GetExtent().width, img.GetExtent().height), 0);
  fclose(f);
  return path;
}

// The image upside down: what a load returns for a file written in row order.
std::vector<float> RowsReversed(const RawTextureContainer<float>& img) {
  // Flip fills an existing image, so the target is first created with the same layout.
  RawTextureContainer<float> flipped(img.GetLayout());
  tex_util::Flip(img, flipped);
  return Values(flipped);
}

// The last stderr line of a failed load. The routine that finds the problem prints its own reason
// first, hence expectations of the form reason + kHeaderFailure. The pixel text also applies to
// flat files, since loading them goes through the same reader.
const std::string kHeaderFailure = "RGBE_ReadHeader error\n";
const std::string kPixelFailure = "RGBE_ReadPixels_RLE error\n";

}  // namespace

// The largest channel sets the shared exponent. 1.0 is 0.5 * 2^1, so its mantissa is 0.5 * 256 =
// 128 and its exponent 1 + 128 = 129. 1e38 is about 0.588 * 2^127, which gives 150 and 255, the
// highest exponent a byte can hold.
TEST(RgbeValues, FloatToRgbeEncodings) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float r, g, b;
    Bytes expected;
  } cases[] = {
      {1.0f, 1.0f, 1.0f, {128, 128, 128, 129}},
      {0.5f, 0.25f, 0.0f, {128, 64, 0, 128}},
      {0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
      {1e-33f, 5e-33f, 0.0f, {0, 0, 0, 0}},
      {-1.0f, -2.0f, -0.5f, {0, 0, 0, 0}},
      {1e38f, 0.0f, 0.0f, {150, 0, 0, 255}},
      // No sign and no NaN in the format: stored as 0 next to a positive value.
      {-1.0f, 1.0f, 0.5f, {0, 128, 64, 129}},
      {nan, 1.0f, 1.0f, {0, 128, 128, 129}},
      {nan, nan, nan, {0, 0, 0, 0}},
      // Beyond the largest value (255 * 2^119) saturates instead of wrapping to black.
      {inf, 1.0f, 0.0f, {255, 0, 0, 255}},
      {3e38f, 3e38f, -inf, {255, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    unsigned char rgbe[4];
    FloatToRgbe(rgbe, c.r, c.g, c.b);
    EXPECT_EQ(Bytes(rgbe, rgbe + 4), c.expected);
  }
}

TEST(RgbeValues, RgbeToFloatIsExactAndInvertsTheEncoding) {
  float r, g, b;
  const unsigned char one[4] = {128, 128, 128, 129};
  RgbeToFloat(&r, &g, &b, one);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(b, 1.0f);
  // Nonzero mantissas show that the exponent alone decides that a pixel is black.
  const unsigned char noExponent[4] = {200, 100, 50, 0};
  RgbeToFloat(&r, &g, &b, noExponent);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(g, 0.0f);
  // 1 * 2^(1 - 136) = 2^-135 lies below the smallest normal float, 2^-126, so this also fails if
  // subnormal results are flushed to zero.
  const unsigned char smallest[4] = {1, 0, 0, 1};
  RgbeToFloat(&r, &g, &b, smallest);
  EXPECT_EQ(r, std::ldexp(1.0f, -135));
  // Normalised pixels (largest mantissa at least 128) above the 1e-32 cut-off survive a round trip.
  for (int e = 30; e < 256; ++e)
    for (int m : {128, 201, 255}) {
      // The smallest value tried, mantissa 128 with exponent 30, is 2^-99, or about 1.6e-30, and
      // so above the cut-off. For m = 201 the mantissas are 67, 201 and 100: the largest sits in
      // green, so the exponent cannot simply be taken from red.
      const unsigned char in[4] = {static_cast<unsigned char>(m / 3), static_cast<unsigned char>(m),
                                   static_cast<unsigned char>(m / 2), static_cast<unsigned char>(e)};
      unsigned char out[4];
      RgbeToFloat(&r, &g, &b, in);
      FloatToRgbe(out, r, g, b);
      EXPECT_EQ(Bytes(out, out + 4), Bytes(in, in + 4)) << "exponent " << e << " mantissa " << m;
    }
}

// A count byte above 128 starts a run: 138, 7 means ten sevens. A count up to 128 announces that
// many literal bytes. A run holds at most 127 bytes because 255 is the largest count byte, so 300
// splits into 127 + 127 + 46. In the table, Bytes(10, 7) is ten sevens, while braces list the
// bytes themselves.
TEST(RgbeRoutines, WriteRunsPackets) {
  struct Case {
    Bytes in, expected;
  } cases[] = {
      {Bytes(10, 7), {138, 7}},
      {{1, 2, 3}, {3, 1, 2, 3}},
      {{1, 1, 2, 2, 2, 2}, {130, 1, 132, 2}},
      {{5, 5, 5}, {131, 5}},
      {Bytes(300, 9), {255, 9, 255, 9, 128 + 46, 9}},
  };
  const auto runs = [](const Bytes& in) {
    // ASSERT_EQ needs a function returning void, which the inner lambda is. A failure leaves only
    // that lambda; Written still returns the bytes produced so far.
    return Written([&](FILE* f) { ASSERT_EQ(RGBE_WriteRuns(f, in.data(), int32_t(in.size())), 0); });
  };
  for (const Case& c : cases) EXPECT_EQ(runs(c.in), c.expected);
  // Literals are at most 128 bytes long.
  Bytes distinct(130);
  // Neighbours always differ, so no run can form and all 130 bytes must go out as literals.
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<unsigned char>(i);
  const Bytes out = runs(distinct);
  // 128 is the one count that could be mistaken for a run of length zero; it means a literal of
  // 128 bytes. The two bytes left over form a second packet.
  Bytes expected = Bytes{128} + Bytes(distinct.begin(), distinct.begin() + 128) + Bytes{2, 128, 129};
  EXPECT_EQ(out, expected);
}

TEST(RgbeRoutines, HeaderRecord) {
  RgbeHeaderInfo info{RGBE_VALID_PROGRAMTYPE | RGBE_VALID_GAMMA | RGBE_VALID_EXPOSURE, "RADIANCE", 2.2f, 0.5f};
  EXPECT_EQ(Written([&](FILE* f) { ASSERT_EQ(RGBE_WriteHeader(f, 5, 3, &info), 0); }),
            Text("#?RADIANCE\nGAMMA=2.2\nEXPOSURE=0.5\nFORMAT=32-bit_rle_rgbe\n\n-Y 3 +X 5\n"));

  // The program type stops at white space and at 15 characters; gamma and exposure are never read.
  for (auto [first, type] : {std::pair<std::string, std::string>{"#?RADIANCE extra", "RADIANCE"},
                             {"#?ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"}}) {
    std::string header = first + "\nGAMMA=2.2\n\n-Y 3 +X 5\n";
    FILE* in = StreamOf(Text(header));
    int32_t w = 0, h = 0;
    RgbeHeaderInfo read{};
    ASSERT_EQ(RGBE_ReadHeader(in, &w, &h, &read), 0);
    // The reader must stop right behind the size line, since the pixel data starts at the next
    // byte.
    EXPECT_EQ(ftell(in), long(header.size()));
    fclose(in);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(read.valid, RGBE_VALID_PROGRAMTYPE);
    EXPECT_EQ(std::string(read.programtype), type);
    EXPECT_EQ(read.gamma, 1.0f);
    EXPECT_EQ(read.exposure, 1.0f);
  }
}

TEST(RgbeRoutines, ReadPixelsKeepsPixelsBeforeAShortRead) {
  // Two whole pixels, 1.0 grey and a red of 128 * 2^-6 = 2, followed by half of a third.
  const Bytes data = {128, 128, 128, 129, 128, 0, 0, 130, 1, 2};
  FILE* f = StreamOf(data);
  // The filler of -1 cannot come out of decoding, so it shows which floats were left untouched.
  std::vector<float> px(9, -1.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RGBE_ReadPixels(f, px.data(), 3), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "RGBE read error\n");
  // Asking for no pixels succeeds even though the stream is already at its end.
  EXPECT_EQ(RGBE_ReadPixels(f, px.data(), 0), 0);
  fclose(f);
  EXPECT_EQ(px, (std::vector<float>{1, 1, 1, 2, 0, 0, -1, -1, -1}));
}

TEST_F(RgbeFiles, RunLengthReaderStopsAtTheEndOfTheImage) {
  const RawTextureContainer<float> img = Representable(40, 3, 1);
  const Bytes trailing = {1, 2, 3, 4, 5};
  // The extra bytes reveal a reader that takes in more than the last scanline needs.
  const Bytes file = ReadAll(WriteRle(Path("rle.hdr"), img)) + trailing;
  FILE* f = StreamOf(file);
  int32_t w, h;
  ASSERT_EQ(RGBE_ReadHeader(f, &w, &h, nullptr), 0);
  std::vector<float> px(3 * 40 * 3);
  ASSERT_EQ(RGBE_ReadPixels_RLE(f, px.data(), w, h), 0);
  EXPECT_EQ(ftell(f), long(file.size() - trailing.size()));
  fclose(f);
  // No reversal here: the stream routine returns rows in file order, and only LoadRgbe turns them
  // over.
  EXPECT_EQ(px, Values(img));
}

TEST_F(RgbeFiles, SaveWritesFlatPixelsLastRowFirst) {
  const RawTextureContainer<float> img = Representable(3, 2, 2);
  testing::internal::CaptureStdout();
  tex_util::SaveRgbe(Path("out.hdr"), img);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrote " + Path("out.hdr") + "\n");
  Bytes expected = Text("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n");
  // Row 1 precedes row 0 in the file. The expected bytes come from FloatToRgbe, so this test is
  // about layout and order, not about encoding.
  for (int y : {1, 0})
    for (int x = 0; x < 3; ++x) {
      const float* p = img.GetData() + 3 * (3 * y + x);
      unsigned char rgbe[4];
      FloatToRgbe(rgbe, p[0], p[1], p[2]);
      expected = expected + Bytes(rgbe, rgbe + 4);
    }
  EXPECT_EQ(ReadAll(Path("out.hdr")), expected);
}

// The widths sit on both sides of the limits: run-length scanlines exist only for widths from 8 to
// 32767, and 127 and 128 are the longest run and the longest literal.
TEST_F(RgbeFiles, RoundTrips) {
  struct Case {
    uint32_t width, height;
    bool runLength;
  } cases[] = {{1, 1, false}, {7, 3, false},  {8, 3, false},   {300, 2, false}, {32768, 2, false},
               {7, 3, true},  {8, 3, true},   {127, 2, true},  {128, 2, true},  {1000, 4, true},
               {32767, 2, true}, {32768, 2, true}, {40000, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.runLength ? " rle" : " flat"));
    const RawTextureContainer<float> img = Representable(c.width, c.height, c.width + c.height);
    std::vector<float> expected = Values(img);
    if (c.runLength) {
      WriteRle(Path("rt.hdr"), img);
      // A saved file is reversed on writing and again on loading, which cancels out. A WriteRle
      // file is reversed only on loading.
      expected = RowsReversed(img);
    } else {
      // Captured only to keep the "wrote" line out of the test output.
      testing::internal::CaptureStdout();
      tex_util::SaveRgbe(Path("rt.hdr"), img);
      testing::internal::GetCapturedStdout();
    }
    Outcome o = Load(Path("rt.hdr"));
    ASSERT_TRUE(o.image) << o.stderrText;
    EXPECT_EQ(o.stderrText, "");
    EXPECT_EQ(o.image->GetLayout(), img.GetLayout());
    EXPECT_TRUE(Values(*o.image) == expected);
  }
}

// Each case is a complete file with its expected outcome. Header failures, bad sizes and pixel
// failures are told apart by message and throw line, so a case that fails for the wrong reason
// does not pass.
TEST_F(RgbeFiles, HeaderAndPixelCases) {
  const Bytes one = {128, 128, 128, 129};  // a pixel of 1.0
  const auto runs = [](int width, unsigned char value) {  // one plane of runs
    Bytes plane;
    // Splits the width into runs of at most 127: a width of 128 with value v becomes 255, v, 129,
    // v.
    for (int left = width; left > 0; left -= 127) plane = plane + Bytes{static_cast<unsigned char>(128 + std::min(left, 127)), value};
    return plane;
  };
  // A run-length scanline opens with 2, 2 and the width, high byte first: 128 gives 2, 2, 0, 128.
  // Four planes follow, in the order red, green, blue, exponent.
  const auto rleHead = [](int width) { return Bytes{2, 2, static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF)}; };
  const auto allPixels = [](Pixel want) {
    // want is captured by value because the returned check outlives the call to allPixels.
    return [want](const RawTextureContainer<float>& img) {
      for (size_t i = 0; i < size_t(img.GetExtent().width) * img.GetExtent().height; ++i) {
        EXPECT_EQ(img.GetData()[3 * i], want.r) << i;
        EXPECT_EQ(img.GetData()[3 * i + 1], want.g) << i;
        EXPECT_EQ(img.GetData()[3 * i + 2], want.b) << i;
      }
    };
  };
  Bytes literal128(128);
  for (int i = 0; i < 128; ++i) literal128[i] = static_cast<unsigned char>(i);

  struct Case {
    const char* name;
    Bytes file;
    std::string stderrText;  // empty: the load succeeds
    std::string message;
    int line;
    std::function<void(const RawTextureContainer<float>&)> check;
  } cases[] = {
      {"first line without #?", Text("RADIANCE\n\n-Y 1 +X 1\n") + one, "", "", 0, allPixels({1, 1, 1})},
      {"other FORMAT line", Text("#?RGBE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 2\n") + one + one, "", "", 0,
       allPixels({1, 1, 1})},
      // A line is one line at any length; only the blank line ends the header.
      {"127-character line", Text("#?RGBE\n" + std::string(127, 'a') + "\n\n-Y 1 +X 1\n") + one, "", "", 0,
       allPixels({1, 1, 1})},
      {"127-character line is not followed by a blank line",
       Text("#?RGBE\n" + std::string(127, 'a') + "\n-Y 1 +X 1\n") + one, "RGBE read error\n" + kHeaderFailure,
       "RGBe header read error", 25, {}},
      {"first line of 300 characters", Text("#?RGBE" + std::string(300, 'b') + "\n\n-Y 1 +X 1\n") + one, "", "", 0,
       allPixels({1, 1, 1})},
      // 7 + 65517 + 1 + 1 + 10 bytes: the longest header there may be.
      {"64 KB header", Text("#?RGBE\n" + std::string(65517, 'c') + "\n\n-Y 1 +X 1\n") + one, "", "", 0,
       allPixels({1, 1, 1})},
      {"header one byte over 64 KB", Text("#?RGBE\n" + std::string(65518, 'c') + "\n\n-Y 1 +X 1\n") + one,
       "RGBE bad file format: header too long\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"no line feed at all", Bytes(100000, 0), "RGBE bad file format: header too long\n" + kHeaderFailure,
       "RGBe header read error", 25, {}},
      {"short lines without a blank one", Repeat(Text("#\n"), 40000),
       "RGBE bad file format: header too long\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"CRLF line is not empty", Text("#?RGBE\r\n\r\n-Y 1 +X 1\r\n") + one, "RGBE read error\n" + kHeaderFailure,
       "RGBe header read error", 25, {}},
      {"empty file", {}, "RGBE read error\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"missing size line", Text("#?RGBE\n\n"), "RGBE read error\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"+Y orientation", Text("#?RGBE\n\n+Y 1 +X 1\n") + one,
       "RGBE bad file format: missing image size specifier\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"width missing", Text("#?RGBE\n\n-Y 1\n") + one,
       "RGBE bad file format: missing image size specifier\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"height out of range", Text("#?RGBE\n\n-Y 4294967297 +X 1\n") + one,
       "RGBE bad file format: missing image size specifier\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"width out of range", Text("#?RGBE\n\n-Y 1 +X -2147483649\n") + one,
       "RGBE bad file format: missing image size specifier\n" + kHeaderFailure, "RGBe header read error", 25, {}},
      {"height 0", Text("#?RGBE\n\n-Y 0 +X 1\n") + one, "Rgbe::Load: width / height negative\n",
       "RGBe read error: negative width/height", 31, {}},
      {"negative width", Text("#?RGBE\n\n-Y 1 +X -5\n") + one, "Rgbe::Load: width / height negative\n",
       "RGBe read error: negative width/height", 31, {}},
      {"largest size, no pixels", Text("#?RGBE\n\n-Y 2147483647 +X 2147483647\n") + one,
       "RGBE read error\n" + kPixelFailure, "RGBe RLE read error", 42, {}},
      {"width 7 is flat despite heads", Header(7, 1) + rleHead(7) + Repeat(one, 6), "", "", 0,
       [](const RawTextureContainer<float>& img) {
         // Outside the run-length widths the four head bytes are an ordinary pixel. It counts
         // towards the size, so only six more pixels follow for a width of 7.
         EXPECT_EQ(img.GetData()[0], Decode(2, 2, 0, 7).r);
         EXPECT_EQ(img.GetData()[3], 1.0f);
       }},
      {"width 32768 is flat despite heads", Header(32768, 1) + rleHead(32767) + Repeat(one, 32767), "", "", 0,
       [](const RawTextureContainer<float>& img) {
         EXPECT_EQ(img.GetData()[0], Decode(2, 2, 0x7f, 0xff).r);
         EXPECT_EQ(img.GetData()[3 * 32767], 1.0f);
       }},
      {"run-length then flat", Header(8, 2) + rleHead(8) + runs(8, 64) + runs(8, 64) + runs(8, 64) + runs(8, 130) +
                                   Bytes{128, 0, 0, 130} + Repeat(one, 7),
       "", "", 0,
       [](const RawTextureContainer<float>& img) {
         // Row 0 is the file's last scanline.
         EXPECT_EQ(img.GetData()[0], 2.0f);
         // The flat scanline starts with 128, 0, 0, 130, a red of 2.0 with no green, and continues
         // with pixels of 1.0.
         EXPECT_EQ(img.GetData()[1], 0.0f);
         EXPECT_EQ(img.GetData()[3], 1.0f);
         // The start of row 1, which is the run-length scanline: 64 * 2^(130 - 136) = 1.
         EXPECT_EQ(img.GetData()[3 * 8], 1.0f);
       }},
      {"literal of 128", Header(128, 1) + rleHead(128) + Bytes{128} + literal128 + runs(128, 0) + runs(128, 0) +
                             runs(128, 136),
       "", "", 0,
       [](const RawTextureContainer<float>& img) {
         // The exponent plane is 136, which makes the scale 2^0, so each red value equals its
         // mantissa byte.
         for (int i = 0; i < 128; ++i) EXPECT_EQ(img.GetData()[3 * i], float(i));
       }},
      {"exponent 0 is black", Header(2, 1) + Bytes{200, 100, 50, 0} + one, "", "", 0,
       [](const RawTextureContainer<float>& img) {
         EXPECT_EQ(Values(img), (std::vector<float>{0, 0, 0, 1, 1, 1}));
       }},
      {"wrong scanline width", Header(101, 1) + rleHead(100) + runs(101, 1) + runs(101, 1) + runs(101, 1) + runs(101, 1),
       "RGBE bad file format: wrong scanline width\n" + kPixelFailure, "RGBe RLE read error", 42, {}},
      {"literal count 0", Header(8, 1) + rleHead(8) + Bytes{0, 1} + Repeat({136, 1}, 4),
       "RGBE bad file format: bad scanline data\n" + kPixelFailure, "RGBe RLE read error", 42, {}},
      {"run past the plane", Header(8, 1) + rleHead(8) + Bytes{128 + 4, 1, 128 + 5, 1} + Repeat({136, 1}, 3),
       "RGBE bad file format: bad scanline data\n" + kPixelFailure, "RGBe RLE read error", 42, {}},
      {"literal past the plane", Header(8, 1) + rleHead(8) + Bytes{9} + Bytes(9, 1) + Repeat({136, 1}, 3),
       "RGBE bad file format: bad scanline data\n" + kPixelFailure, "RGBe RLE read error", 42, {}},
      {"bad data before the end of a short file", Header(8, 1000) + rleHead(8) + Bytes{0, 1},
       "RGBE bad file format: bad scanline data\n" + kPixelFailure, "RGBe RLE read error", 42, {}},
      {"truncated flat file", Header(4, 2) + Repeat(one, 7), "RGBE read error\n" + kPixelFailure,
       "RGBe RLE read error", 42, {}},
      {"truncated literal", Header(8, 1) + rleHead(8) + Bytes{8, 1, 2}, "RGBE read error\n" + kPixelFailure,
       "RGBe RLE read error", 42, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = Load(Write(c.file));
    EXPECT_EQ(o.stderrText, c.stderrText);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.line, c.line);
    // An image must exist exactly when no error text is expected, so a partly read image is never
    // returned along with a failure.
    EXPECT_EQ(bool(o.image), c.stderrText.empty());
    // Failing cases leave check empty, and calling an empty std::function would throw.
    if (o.image && c.check) c.check(*o.image);
  }
}

TEST_F(RgbeFiles, EveryPrefixFailsCleanly) {
  const RawTextureContainer<float> img = Representable(20, 3, 3);
  // One run-length and one flat file, so the cut falls inside packets as well as inside plain
  // pixels.
  const Bytes files[] = {ReadAll(WriteRle(Path("rle.hdr"), img)), Header(3, 2) + Repeat({128, 64, 32, 130}, 6)};
  for (const Bytes& file : files) {
    // Starts with the empty file and stops one byte short of the whole.
    for (size_t n = 0; n < file.size(); ++n) {
      Outcome o = Load(Write(Bytes(file.begin(), file.begin() + n)));
      ASSERT_FALSE(o.image) << "prefix " << n;
      // Which message appears depends on whether the cut falls in the header or in the pixels; any
      // other failure is a defect.
      EXPECT_THAT(o.message, testing::AnyOf("RGBe header read error", "RGBe RLE read error")) << "prefix " << n;
    }
    // The uncut file must load, which shows that the failures above come from the cut alone.
    EXPECT_TRUE(Load(Write(file)).image);
  }
}

TEST_F(RgbeFiles, ShortFileClaimingAHugeImageAllocatesNothing) {
  const Bytes file = Text("#?RGBE\n\n-Y 30000 +X 30000\n") + Bytes{128, 128, 128, 129};
  // 26 header bytes and a single pixel. The claimed width is within the run-length range, so a
  // genuine file of this size could be much smaller than four bytes per pixel.
  ASSERT_EQ(file.size(), 30u);
  const int64_t before = test_platform::PeakResidentBytes();
  Outcome o = Load(Write(file));
  const int64_t after = test_platform::PeakResidentBytes();
  EXPECT_EQ(o.stderrText, "RGBE read error\n" + kPixelFailure);
  EXPECT_EQ(o.message, "RGBe RLE read error");
  // The image would take 10.8 GB.
  EXPECT_LT(after - before, int64_t(100) << 20);
}

TEST_F(RgbeFiles, LoadsFromAPipe) {
  // A pipe has no size to check before the image is made: it is read first.
  const RawTextureContainer<float> img = Representable(50, 3, 5);
  // The first file is complete and must load; the second claims the huge image and delivers four
  // bytes.
  const Bytes cases[] = {ReadAll(WriteRle(Path("rle.hdr"), img)), Text("#?RGBE\n\n-Y 30000 +X 30000\n") + Bytes{1, 2, 3, 4}};
  for (const Bytes& file : cases) {
    Outcome o;
    test_platform::FeedPipe(file, [&](const std::string& pipe) { o = Load(pipe); });
    // Tells the cases apart by address, which works only while the loop variable is a reference
    // into the array.
    if (&file == &cases[0]) {
      ASSERT_TRUE(o.image) << o.stderrText;
      EXPECT_EQ(Values(*o.image), RowsReversed(img));
    } else {
      EXPECT_EQ(o.stderrText, "RGBE read error\n" + kPixelFailure);
      EXPECT_EQ(o.message, "RGBe RLE read error");
    }
  }
}

// A source that never ends its header, such as /dev/zero, is refused instead of read forever.
TEST_F(RgbeFiles, EndlessDeviceIsRefused) {
  Outcome o;
  test_platform::WithEndlessSource([&](const std::string& endless) { o = Load(endless); });
  EXPECT_FALSE(o.image);
  // The header limit counts bytes, not lines, so it ends the read whatever the source delivers.
  EXPECT_EQ(o.stderrText, "RGBE bad file format: header too long\n" + kHeaderFailure);
  EXPECT_EQ(o.message, "RGBe header read error");
}

TEST_F(RgbeFiles, WriteFailuresAreReported) {
  // /dev/full accepts the open and fails every write that reaches it: a small
  // image fails only when the buffer is flushed at the close, a large one on a write.
  const std::string full = test_platform::FullDevice();
  if (full.empty()) GTEST_SKIP() << "Windows has no device that fails every write, as /dev/full does";
  // At four bytes a pixel and 64 rows, width 2 makes 512 bytes of pixels and width 4096 makes 1
  // MiB.
  for (uint32_t width : {2u, 4096u}) {
    SCOPED_TRACE(width);
    const RawTextureContainer<float> img = Representable(width, 64, 4);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
      tex_util::SaveRgbe(full, img);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "RGBe data write error");
      // Both widths must report the same line and the same text, whether the failure shows up on a
      // write or at the close.
      EXPECT_EQ(*boost::get_error_info<boost::throw_line>(e), 72);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RGBE write error\nRGBE_WritePixels error\n");
    // The "wrote" line may appear only once the file is known to be complete.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

TEST_F(RgbeFiles, RefusedSavesAndUnopenableFiles) {
  const Bytes existing = {1, 2, 3};
  Write(existing, "keep.hdr");
  // Four channels break the precondition of SaveRgbe. The check must come before the file is
  // opened, or keep.hdr would already be truncated when the exception is thrown.
  const RawTextureContainer<float> rgba(Extent(2, 2), 4);
  testing::internal::CaptureStdout();
  EXPECT_THROW(tex_util::SaveRgbe(Path("keep.hdr"), rgba), AssertException);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::MatchesRegex(".*Lib/Util/Rgbe\\.cpp:53: .*Assertion `img\\.GetNumChannels\\(\\) == 3' failed\\.\n"));
  EXPECT_EQ(ReadAll(Path("keep.hdr")), existing);

  const RawTextureContainer<float> rgb(Extent(2, 2), 3);
  EXPECT_THROW(tex_util::SaveRgbe(Path("no/such/dir.hdr"), rgb), Exception);
  try {
    tex_util::LoadRgbe(Path("missing.hdr"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), Path("missing.hdr"));
  }
  // The byte 0xff cannot occur in UTF-8, so the name is refused with std::range_error, for loading
  // and saving alike.
  EXPECT_THROW(tex_util::LoadRgbe(Path("bad\xff.hdr")), std::range_error);
  EXPECT_THROW(tex_util::SaveRgbe(Path("bad\xff.hdr"), rgb), std::range_error);
  // Nothing was created. The directory is listed: Windows cannot look up a name that is not UTF-8.
  std::vector<std::string> names;
  // In C++17 u8string returns a std::string; from C++20 on it returns a std::u8string, which this
  // vector does not accept.
  for (const auto& entry : fs::directory_iterator(fs::u8path(m_dir.path()))) names.push_back(entry.path().filename().u8string());
  // keep.hdr as the only entry also proves that the failed saves left no partial file behind.
  EXPECT_EQ(names, std::vector<std::string>{"keep.hdr"});
}
