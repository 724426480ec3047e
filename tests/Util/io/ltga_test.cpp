/*
 * Builds TGA files byte by byte, loads them through LTGA and compares the resulting fields, pixels
 * and printed text. TgaFiles gives a test its own temporary directory and the write-then-load
 * step, and TgaCases adds a table row to it. The loading tests separate three outcomes: a full
 * image, a header refused in silence, and a file that ends early with a line on standard error.
 * Oversized claims are loaded in a child process under a memory limit. The remaining tests cover
 * the path constructor, moving and ScaleDown.
 */
#include "Lib/Util/io/LTGA.h"

#include "Lib/Core/exc_util.h"
#include "tests/Core/capture_cout.h"
#include "tests/Util/io/tga_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace fs = std::filesystem;

// GCC tells of AddressSanitizer by a macro, Clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LTGA_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LTGA_TEST_ASAN 1
#endif

// Untouched pages never show in memory use, so only a cap shows whether a
// header's claim was allocated. The sanitizers reserve far more address space
// than an address-space cap, so there their own limit on one allocation
// stands in for it.
#ifdef LTGA_TEST_ASAN
constexpr bool kSanitized = true;
// AddressSanitizer looks this function up by name at startup, so neither its name nor its C
// linkage can change. The options make a request above 2048 MB return null instead of ending the
// process, the same 2 GB that the address-space cap uses elsewhere.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=2048"; }
#else
constexpr bool kSanitized = false;
#endif
using namespace tga_bytes;
using testing::EndsWith;

namespace {

struct Outcome {
  bool ok = false;
  std::string out, err;
};

// Runs f with standard output and standard error captured.
template <class F>
Outcome Captured(F&& f) {
  // Both streams are read back only after f has returned. f must give a value that converts to
  // bool, and it should not throw, since the capture of standard error would then stay open.
  Outcome o;
  CoutCapture out;
  testing::internal::CaptureStderr();
  o.ok = f();
  o.err = testing::internal::GetCapturedStderr();
  o.out = out.Text();
  return o;
}

Bytes Pixels(const LTGA& t) {
  // Widening to size_t comes first, so the product is not formed in 32 bits. For 2 x 1 pixels of
  // 24 bits it is 2 * 1 * 3 = 6 bytes. With a zero width the range is empty; otherwise m_pixels
  // must point to an image.
  return Bytes(t.m_pixels, t.m_pixels + size_t(t.m_width) * t.m_height * (t.m_bpp / 8));
}

// The state expected after a load that fails in the pixel data, and of an object that has been
// moved from.
void ExpectCleared(const LTGA& t) {
  EXPECT_EQ(t.m_pixels, nullptr);
  EXPECT_EQ(t.m_bpp, 0u);
  EXPECT_EQ(t.m_alphaBits, 0u);
  EXPECT_EQ(t.m_height, 0u);
  EXPECT_EQ(t.m_width, 0u);
  EXPECT_EQ(t.m_Type, LImageType::itUndefined);
  EXPECT_FALSE(t.m_loaded);
}

class TgaFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ltga_test_XXXXXX").string();
    // mkdtemp overwrites the X characters in place, which is why it gets the string's own writable
    // buffer. Afterwards pattern holds the real directory name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Write(const Bytes& bytes) const {
    const std::string path = (m_dir / "image.tga").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone opens the path. Each call replaces the same image.tga, so a path from an earlier call
    // then leads to the newer bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }

  Outcome Load(LTGA& t, const Bytes& file) const {
    // Written before the capture starts, so the captured text comes from the load alone.
    const std::string path = Write(file);
    return Captured([&] { return t.Load(path); });
  }

  fs::path m_dir;
};

// TEST_P pastes the fixture's name into identifiers, so a template with arguments cannot be used
// there directly. That is why each table below gives its instance a plain alias.
template <class Case>
class TgaCases : public TgaFiles, public testing::WithParamInterface<Case> {};

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ctest shows a case by its name rather than its bytes.
#define PRINTS_ITS_NAME(Case) \
  void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// --- Files that load -------------------------------------------------------

struct LoadCase {
  const char* name;
  Bytes file;
  LImageType type;
  uint32_t bpp, alphaBits, width, height;
  // What GetFormat() must return; in the rows it is 0 for grey, 2 for RGB and 3 for RGBA.
  int32_t format;
  // Bytes in memory order after loading, not as they stand in the file.
  Bytes pixels;
};

PRINTS_ITS_NAME(LoadCase)

using LoadTest = TgaCases<LoadCase>;

TEST_P(LoadTest, HoldsTheFilesPixels) {
  const LoadCase& c = GetParam();
  LTGA t;
  const Outcome o = Load(t, c.file);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(t.m_loaded);
  EXPECT_EQ(t.m_Type, c.type);
  EXPECT_EQ(t.m_bpp, c.bpp);
  EXPECT_EQ(t.m_alphaBits, c.alphaBits);
  EXPECT_EQ(t.m_width, c.width);
  EXPECT_EQ(t.m_height, c.height);
  EXPECT_EQ(t.GetFormat(), c.format);
  EXPECT_EQ(Pixels(t), c.pixels);
}

const auto kRgb = LImageType::itRGB, kRgba = LImageType::itRGBA, kGray = LImageType::itGray;

// The header list reads image type, width, height, depth, descriptor, colour-map type. True-colour
// pixels of 24 and 32 bits swap their first and third bytes, so {10, 20, 30} becomes {30, 20, 10};
// 16-bit and grey pixels stay as they are. The descriptor's low four bits are the alpha count, so
// 0x30 gives 0 alpha bits. In OverlongRawPacketReadsOnlyThePixelsLeft the packet announces three
// pixels, one is still needed and only one is in the file, so reading all 9 bytes would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTest,
    testing::Values(
        LoadCase{"TrueColour24SwapsRedAndBlue", File({2, 2, 1, 24}, {}, {10, 20, 30, 1, 2, 3}), kRgb, 24, 0, 2, 1, 2,
                 {30, 20, 10, 3, 2, 1}},
        LoadCase{"TrueColour16KeepsItsBytes", File({2, 2, 1, 16}, {}, {0x1f, 0x80, 0xe0, 0x03}), kRgb, 16, 0, 2, 1, 2,
                 {0x1f, 0x80, 0xe0, 0x03}},
        LoadCase{"TrueColour32AlphaBitsZeroIsRgba", File({2, 1, 1, 32, 0}, {}, {10, 20, 30, 40}), kRgba, 32, 0, 1, 1,
                 3, {30, 20, 10, 40}},
        LoadCase{"TrueColour32AlphaBitsEight", File({2, 1, 1, 32, 8}, {}, {10, 20, 30, 40}), kRgba, 32, 8, 1, 1, 3,
                 {30, 20, 10, 40}},
        LoadCase{"ColourMapType2IsIgnored", File({2, 1, 1, 24, 0, 2}, {}, {10, 20, 30}), kRgb, 24, 0, 1, 1, 2,
                 {30, 20, 10}},
        LoadCase{"ImageIdIsSkipped", File({3, 2, 1, 8}, {'s', 'k', 'y'}, {7, 9}), kGray, 8, 0, 2, 1, 0, {7, 9}},
        LoadCase{"Grey24KeepsByteOrder", File({3, 1, 1, 24}, {}, {10, 20, 30}), kGray, 24, 0, 1, 1, 0, {10, 20, 30}},
        LoadCase{"OriginBitsKeepRowOrder", File({3, 1, 2, 8, 0x30}, {}, {1, 2}), kGray, 8, 0, 1, 2, 0, {1, 2}},
        LoadCase{"WidthZeroHasNoPixels", File({2, 0, 5, 24}, {}, {}), kRgb, 24, 0, 0, 5, 2, {}},
        LoadCase{"RunLengthOnePixel", File({10, 1, 1, 24}, {}, RunPacket(1, {10, 20, 30})), kRgb, 24, 0, 1, 1, 2,
                 {30, 20, 10}},
        LoadCase{"RunLengthFinalRawPacketOfOnePixel", File({10, 3, 1, 24}, {}, RunPacket(2, {1, 2, 3}) + RawPacket(1, {4, 5, 6})),
                 kRgb, 24, 0, 3, 1, 2, {3, 2, 1, 3, 2, 1, 6, 5, 4}},
        LoadCase{"RunLengthGreyAcrossRowEnds", File({11, 3, 2, 8}, {}, RawPacket(2, {1, 2}) + RunPacket(3, {9}) + RawPacket(1, {4})),
                 kGray, 8, 0, 3, 2, 0, {1, 2, 9, 9, 9, 4}},
        LoadCase{"RunLength16KeepsItsBytes", File({10, 3, 1, 16}, {}, RunPacket(2, {0x12, 0x34}) + RawPacket(1, {0x56, 0x78})),
                 kRgb, 16, 0, 3, 1, 2, {0x12, 0x34, 0x12, 0x34, 0x56, 0x78}},
        LoadCase{"RunLength32", File({10, 2, 1, 32, 8}, {}, RunPacket(2, {1, 2, 3, 4})), kRgba, 32, 8, 2, 1, 3,
                 {3, 2, 1, 4, 3, 2, 1, 4}},
        // Packets that reach past the last pixel are clipped to the pixels left.
        LoadCase{"OverlongRunPacketClipped", File({11, 2, 1, 8}, {}, RunPacket(128, {5})), kGray, 8, 0, 2, 1, 0, {5, 5}},
        LoadCase{"OverlongRawPacketReadsOnlyThePixelsLeft",
                 File({10, 2, 1, 24}, {}, RunPacket(1, {1, 2, 3}) + RawPacket(3, {4, 5, 6})), kRgb, 24, 0, 2, 1, 2,
                 {3, 2, 1, 6, 5, 4}}),
    CaseName<LoadCase>);

// --- Headers that are refused ------------------------------------------------

struct RefusalCase {
  const char* name;
  Bytes file;
  // Grey types are recorded before depth and alpha bits are checked, so refused grey files leave
  // itGray. For true colour the type is still undefined at that point.
  LImageType typeLeft;  // as far as the header was read
};

PRINTS_ITS_NAME(RefusalCase)

using RefusalTest = TgaCases<RefusalCase>;

TEST_P(RefusalTest, ReturnsFalseAndPrintsNothing) {
  const RefusalCase& c = GetParam();
  LTGA t;
  const Outcome o = Load(t, c.file);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.out, "");
  // Empty text is what sets a refused header apart from a file that ended early, which prints a
  // ReadData line.
  EXPECT_EQ(o.err, "");
  EXPECT_FALSE(t.m_loaded);
  EXPECT_EQ(t.m_pixels, nullptr);
  EXPECT_EQ(t.m_Type, c.typeLeft);
}

const auto kUndefined = LImageType::itUndefined;
// Enough data for one pixel of up to 32 bits, so a row at such a depth is refused for its header
// and not because the file ran out.
const Bytes kPixel = {1, 2, 3, 4};

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    testing::Values(RefusalCase{"ColourMapType1", File({2, 1, 1, 24, 0, 1}, {}, kPixel), kUndefined},
                    RefusalCase{"ColourMappedImage", File({1, 1, 1, 8}, {}, kPixel), kUndefined},
                    RefusalCase{"RunLengthColourMappedImage", File({9, 1, 1, 8}, {}, kPixel), kUndefined},
                    RefusalCase{"NoImageData", File({0, 1, 1, 8}, {}, kPixel), kUndefined},
                    RefusalCase{"Depth15", File({3, 1, 1, 15}, {}, kPixel), kGray},
                    RefusalCase{"Depth48", File({2, 1, 1, 48}, {}, kPixel), kUndefined},
                    RefusalCase{"OneAlphaBitOn16Bits", File({2, 1, 1, 16, 1}, {}, kPixel), kUndefined},
                    RefusalCase{"FourAlphaBitsOn32Bits", File({11, 1, 1, 32, 4}, {}, RunPacket(1, kPixel)), kGray}),
    CaseName<RefusalCase>);

// --- Files that end early ----------------------------------------------------

Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

// Just the 18 header bytes, for 2 x 2 pixels of 24 bits; cutting it at various lengths stops the
// reader at a chosen field.
const Bytes kHeader24 = File({2, 2, 2, 24}, {}, {});

struct TruncationCase {
  const char* name;
  Bytes file;
  const char* line;
  bool inPixelData;  // then the object is cleared
};

PRINTS_ITS_NAME(TruncationCase)

using TruncationTest = TgaCases<TruncationCase>;

TEST_P(TruncationTest, PrintsTheReadDataLine) {
  const TruncationCase& c = GetParam();
  LTGA t;
  const Outcome o = Load(t, c.file);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, c.line);
  EXPECT_FALSE(t.m_loaded);
  EXPECT_EQ(t.m_pixels, nullptr);
  // For a file that ends within the header, only m_loaded and m_pixels are checked.
  if (c.inPixelData) ExpectCleared(t);
}

// The line gives the size of the read that failed and the bytes that were left. Cutting at 5 ends
// after three one-byte fields and one two-byte field, so the next two-byte read gets 0.
// InsideUncompressedData wants 2 * 2 * 3 = 12 bytes and finds 7. InsideImageId keeps 2 of 4 id
// bytes, yet the message comes from the one pixel byte read after the skip. In InsideRawPacket the
// byte 0x02 announces three pixels, so 9 bytes are wanted.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruncationTest,
    testing::Values(
        TruncationCase{"EmptyFile", {}, "ReadData: tried to read 1 bytes, got 0\n", false},
        TruncationCase{"InsideColourMapFields", Prefix(kHeader24, 5), "ReadData: tried to read 2 bytes, got 0\n",
                       false},
        TruncationCase{"InsideWidth", Prefix(kHeader24, 13), "ReadData: tried to read 2 bytes, got 1\n", false},
        TruncationCase{"AtDescriptor", Prefix(kHeader24, 17), "ReadData: tried to read 1 bytes, got 0\n", false},
        TruncationCase{"InsideUncompressedData", File({2, 2, 2, 24}, {}, {1, 2, 3, 4, 5, 6, 7}),
                       "ReadData: tried to read 12 bytes, got 7\n", true},
        TruncationCase{"InsideImageId", Prefix(File({3, 1, 1, 8}, {1, 2, 3, 4}, {5}), 20),
                       "ReadData: tried to read 1 bytes, got 0\n", true},
        TruncationCase{"AtPacketHeader", File({11, 200, 1, 8}, {}, RawPacket(128, Bytes(128, 7))),
                       "ReadData: tried to read 1 bytes, got 0\n", true},
        TruncationCase{"InsideRunPixel", File({10, 2, 1, 24}, {}, RawPacket(1, {1, 2, 3}) + Bytes{0x80, 4, 5}),
                       "ReadData: tried to read 3 bytes, got 2\n", true},
        TruncationCase{"InsideRawPacket", File({10, 3, 1, 24}, {}, Bytes{0x02, 1, 2, 3, 4, 5}),
                       "ReadData: tried to read 9 bytes, got 5\n", true},
        // 18 bytes claiming 65535 x 65535 x 32 bits: refused before allocating
        // 17 GB, with the full count in 64 bits.
        TruncationCase{"HugeUncompressedClaim", File({2, 65535, 65535, 32}, {}, {}),
                       "ReadData: tried to read 17179344900 bytes, got 0\n", true},
        // Run-length data need one 5-byte packet per 128 pixels at least.
        TruncationCase{"HugeRunLengthClaim", File({10, 65535, 65535, 32}, {}, RunPacket(128, kPixel)),
                       "ReadData: tried to read 167767045 bytes, got 5\n", true}),
    CaseName<TruncationCase>);

// The same conditions as ExpectCleared, but as a value: the child process has to turn them into
// its exit code.
bool IsCleared(const LTGA& t) {
  return !t.m_pixels && !t.m_bpp && !t.m_alphaBits && !t.m_height && !t.m_width &&
         t.m_Type == LImageType::itUndefined && !t.m_loaded;
}

// Exits with 0 when the load fails, leaving the object cleared, without
// throwing: under the cap, an allocation of 17 GB fails.
[[noreturn]] void LoadUnderAllocationCap(const std::string& path) {
  if (!kSanitized) {
    // Sets the soft and the hard limit to 2 GB for the whole process. A lowered hard limit cannot
    // normally be raised again, so this must run in a child process.
    const rlimit cap{rlim_t(2) << 30, rlim_t(2) << 30};
    setrlimit(RLIMIT_AS, &cap);
  }
  LTGA t;
  const bool loaded = t.Load(path);
  // Zero means the load failed and left the object cleared. An exception escaping from Load would
  // end the process before this line, so it cannot be taken for success.
  std::exit(!loaded && IsCleared(t) ? 0 : 1);
}

// 65535 x 65535 pixels of 32 bits claimed: 17 GB.
const Bytes kHugeClaims[] = {File({2, 65535, 65535, 32}, {}, {}),
                             File({10, 65535, 65535, 32}, {}, RunPacket(128, kPixel))};

TEST_F(TgaFiles, HugeClaimsAllocateNothing) {
  for (const Bytes& claim : kHugeClaims) {
    const std::string path = Write(claim);
    // EXPECT_EXIT runs the call in a child process, and the pattern is matched against what the
    // child writes to standard error. "tried to read" shows that the claim was turned down by
    // comparing it with the file's size, since a failed allocation prints a different line.
    EXPECT_EXIT(LoadUnderAllocationCap(path), testing::ExitedWithCode(0), "tried to read");
  }
}

// Run-length packets of 5 bytes fill 128 pixels each, so 168 MB back the
// claim; the allocation can still fail, and that is a failed load too. The
// file is sparse: it takes no room on disk.
TEST_F(TgaFiles, FailedAllocationIsAFailedLoad) {
  const std::string path = Write(kHugeClaims[1]);
  // 18 header bytes plus 33553409 packets of 5 bytes, the packet count being 65535 * 65535 / 128
  // rounded up. That makes the 167767045 data bytes which the size check demands, so the load gets
  // past it and reaches the allocation.
  fs::resize_file(path, 18 + (uint64_t(65535) * 65535 + 127) / 128 * 5);
  // The closing $ requires this to be the last line, so nothing may be printed after the failed
  // allocation.
  EXPECT_EXIT(LoadUnderAllocationCap(path), testing::ExitedWithCode(0),
              "LTGA: unable to allocate 17179344900 bytes\n$");
}

TEST_F(TgaFiles, OnlyTheWholeFileLoads) {
  // Both files are complete to the last byte. The first has 3 * 2 pixels of 4 bytes, 24 in all.
  // The second covers 5 * 2 pixels with packets of 3, 6 and 1, and its run crosses the end of the
  // first row.
  const Bytes files[] = {File({2, 3, 2, 32, 8}, {'i', 'd'}, Bytes(24, 9)),
                         File({10, 5, 2, 24}, {'i', 'd'}, RawPacket(3, Bytes(9, 1)) + RunPacket(6, {2, 3, 4}) + RawPacket(1, {5, 6, 7}))};
  for (const Bytes& file : files) {
    // Tries every length short of the full file, from 0 bytes up, so a cut falls in each header
    // field, the image id, the packet headers and the pixels.
    for (size_t n = 0; n < file.size(); ++n) {
      // A new object on each pass, so nothing from an earlier load can influence the result.
      LTGA t;
      const Outcome o = Load(t, Prefix(file, n));
      EXPECT_FALSE(o.ok) << n << " bytes";
      EXPECT_THAT(o.err, testing::StartsWith("ReadData: tried to read ")) << n << " bytes";
      EXPECT_EQ(t.m_pixels, nullptr);
    }
    LTGA t;
    EXPECT_TRUE(Load(t, file).ok);
  }
}

TEST(ReadData, CountsIn64Bits) {
  std::istringstream in("abc");
  // Three bytes are enough although the count is far larger, because the stream ends after "abc".
  uint8_t buffer[3];
  const uint64_t count = (uint64_t(1) << 32) + 3;  // 3 when cut to 32 bits
  testing::internal::CaptureStderr();
  // Cut to 32 bits, the count would be 3 and the read would succeed, so both the false result and
  // the full number in the message matter.
  EXPECT_FALSE(ReadData(in, buffer, count));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ReadData: tried to read 4294967299 bytes, got 3\n");
}

// --- The path constructor ----------------------------------------------------

struct FallbackCase {
  const char* name;
  std::optional<Bytes> file;  // none: the path does not exist
  const char* loadLine;       // printed by the load before the constructor's line
};

PRINTS_ITS_NAME(FallbackCase)

using FallbackTest = TgaCases<FallbackCase>;

// The path constructor does not leave an unloaded object behind: after a failed load it holds 4 *
// 4 pixels of 3 zero bytes, 48 in all. m_loaded is true then as well, so it does not tell a caller
// whether the file was read.
TEST_P(FallbackTest, HoldsA4x4BlackImage) {
  const FallbackCase& c = GetParam();
  const std::string path = c.file ? Write(*c.file) : (m_dir / "missing.tga").string();
  // An optional lets the constructor run inside the capture while the object outlives the lambda.
  std::optional<LTGA> t;
  const Outcome o = Captured([&] { return t.emplace(path).m_loaded; });
  // A path that cannot be opened is reported on standard output, whereas the constructor's own
  // line goes to standard error.
  EXPECT_EQ(o.out, c.file ? "" : "LTGA: error loading '" + path + "': file not open\n");
  // The parentheses build a std::string first; adding two plain character pointers would not
  // compile.
  EXPECT_EQ(o.err, c.loadLine + ("LTGA: there was an error reading " + path + "\n"));
  EXPECT_TRUE(t->m_loaded);
  EXPECT_EQ(t->m_Type, LImageType::itRGB);
  EXPECT_EQ(t->m_bpp, 24u);
  EXPECT_EQ(t->m_alphaBits, 0u);
  EXPECT_EQ(t->m_width, 4u);
  EXPECT_EQ(t->m_height, 4u);
  EXPECT_EQ(Pixels(*t), Bytes(48, 0));
  EXPECT_EQ(t->GetFormat(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackTest,
    testing::Values(FallbackCase{"MissingPath", std::nullopt, ""},
                    FallbackCase{"RefusedDepth", File({3, 1, 1, 12}, {}, {1, 2}), ""},
                    FallbackCase{"TruncatedPixels", File({2, 2, 2, 24}, {}, {1, 2, 3, 4, 5, 6, 7}),
                                 "ReadData: tried to read 12 bytes, got 7\n"}),
    CaseName<FallbackCase>);

TEST_F(TgaFiles, MoveConstructionTakesTheImage) {
  const std::string path = Write(File({2, 2, 1, 32, 8}, {}, {1, 2, 3, 4, 5, 6, 7, 8}));
  LTGA source(path);
  // Remembered before the move, so the test can show that the target took over the same buffer
  // instead of copying it.
  const uint8_t* pixels = source.m_pixels;
  const LTGA target(std::move(source));
  EXPECT_EQ(target.m_pixels, pixels);
  EXPECT_EQ(Pixels(target), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
  EXPECT_EQ(target.m_bpp, 32u);
  EXPECT_EQ(target.m_alphaBits, 8u);
  EXPECT_EQ(target.m_width, 2u);
  EXPECT_EQ(target.m_height, 1u);
  EXPECT_EQ(target.m_Type, LImageType::itRGBA);
  EXPECT_TRUE(target.m_loaded);
  // The source has to drop its pointer, otherwise two objects would refer to one buffer.
  ExpectCleared(source);
}

// --- ScaleDown ----------------------------------------------------------------

struct ScaleCase {
  const char* name;
  Bytes file;
  uint32_t width, height;
  Bytes pixels;
  // True when a side of the source is odd: a verification line is then printed, but the image is
  // still scaled.
  bool oddSize;
};

PRINTS_ITS_NAME(ScaleCase)

using ScaleDownTest = TgaCases<ScaleCase>;

TEST_P(ScaleDownTest, AveragesEach2x2Block) {
  const ScaleCase& c = GetParam();
  LTGA t;
  ASSERT_TRUE(Load(t, c.file).ok);
  const uint32_t bpp = t.m_bpp, alphaBits = t.m_alphaBits;
  const LImageType type = t.m_Type;
  // ScaleDown returns nothing, so the comma expression supplies the bool that Captured needs.
  const Outcome o = Captured([&] { return t.ScaleDown(), true; });
  if (c.oddSize) {
    // Unlike the assertions tested further down, this check prints and carries on. The expected
    // text includes the place of the check in LTGA.cpp, so it has to follow when code there moves.
    EXPECT_THAT(o.out, EndsWith("Lib/Util/io/LTGA.cpp:301: Verification of `m_width % 2 == 0 && m_height % 2 == 0' "
                                "failed.\n"));
  } else {
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(t.m_width, c.width);
  EXPECT_EQ(t.m_height, c.height);
  EXPECT_EQ(Pixels(t), c.pixels);
  EXPECT_EQ(t.m_bpp, bpp);
  EXPECT_EQ(t.m_alphaBits, alphaBits);
  EXPECT_EQ(t.m_Type, type);
  EXPECT_TRUE(t.m_loaded);
}

// A side is halved and rounded down, so 5 x 4 becomes 2 x 2 without the last column; its first
// value is (0 + 1 + 5 + 6 + 2) >> 2 = 3. Expected bytes are in loaded order: in TrueColour24 the
// first bytes after the swap are 4, 0, 0 and 1, giving 7 >> 2 = 1. Alpha is averaged like the
// other bytes, so one 0 and three 255 give 767 >> 2 = 191.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleDownTest,
    testing::Values(
        // (1 + 2 + 3 + 4 + 2) >> 2: halves round up.
        ScaleCase{"Grey2x2", File({3, 2, 2, 8}, {}, {1, 2, 3, 4}), 1, 1, {3}, false},
        ScaleCase{"Grey16ByteByByte", File({3, 2, 2, 16}, {}, {1, 10, 2, 20, 3, 30, 4, 41}), 1, 1, {3, 25}, false},
        ScaleCase{"Grey5x4DropsTheLastColumn", File({3, 5, 4, 8}, {}, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                                       10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
                  2, 2, {3, 5, 13, 15}, true},
        ScaleCase{"TrueColour8", File({2, 2, 2, 8}, {}, {0, 1, 1, 255}), 1, 1, {64}, false},
        // Each 5-bit channel is averaged; the top bit comes from the first pixel:
        // 0x7c01 0x83e0 / 0x8443 0x8000 gives 0x2101, 0x8000 0x001f / 0 0 gives 0x8008.
        ScaleCase{"TrueColour16ChannelByChannel",
                  File({2, 4, 2, 16}, {},
                       {0x01, 0x7c, 0xe0, 0x83, 0x00, 0x80, 0x1f, 0x00, 0x43, 0x84, 0x00, 0x80, 0, 0, 0, 0}),
                  2, 1, {0x01, 0x21, 0x08, 0x80}, false},
        ScaleCase{"TrueColour24", File({2, 2, 2, 24}, {}, {0, 0, 4, 0, 4, 0, 8, 0, 0, 1, 1, 1}), 1, 1, {1, 1, 2},
                  false},
        ScaleCase{"TrueColour32RowsApart",
                  File({2, 2, 4, 32, 8}, {},
                       {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40,  //
                        0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}),
                  1, 2, {30, 20, 10, 40, 0, 0, 0, 191}, false}),
    CaseName<ScaleCase>);

struct AssertCase {
  const char* name;
  std::optional<Bytes> file;
  // Changes the object after the optional load, to reach states that the files here do not
  // produce; null leaves it alone. A plain function pointer suffices because the lambdas capture
  // nothing.
  void (*tweak)(LTGA&);
  const char* line;
};

PRINTS_ITS_NAME(AssertCase)

using ScaleDownAssertTest = TgaCases<AssertCase>;

TEST_P(ScaleDownAssertTest, ThrowsAndLeavesTheImage) {
  const AssertCase& c = GetParam();
  LTGA t;
  if (c.file) {
    ASSERT_TRUE(Load(t, *c.file).ok);
  }
  if (c.tweak) c.tweak(t);
  // Pixels would read through a null pointer in the NoPixels case, where the sizes are set but
  // there is no image.
  const Bytes before = t.m_pixels ? Pixels(t) : Bytes{};
  const uint32_t width = t.m_width, height = t.m_height;
  CoutCapture out;
  EXPECT_THROW(t.ScaleDown(), AssertException);
  // Only the end is compared, since the build decides what precedes Lib in the path.
  EXPECT_THAT(out.Text(), EndsWith(c.line));
  // The assertions come before any change, so the sizes, and the pixels where there are some, must
  // be as they were.
  EXPECT_EQ(t.m_width, width);
  EXPECT_EQ(t.m_height, height);
  if (t.m_pixels) {
    EXPECT_EQ(Pixels(t), before);
  }
}

// The rows follow the order of the checks, and each one passes the checks before its own. An
// object that was not loaded also lacks pixels and size, yet the m_loaded assertion is the one
// reported, so reordering the checks would change the expected lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleDownAssertTest,
    testing::Values(
        AssertCase{"NotLoaded", std::nullopt, nullptr,
                   "Lib/Util/io/LTGA.cpp:296: void LTGA::ScaleDown(): Assertion `m_loaded' failed.\n"},
        AssertCase{"NoPixels", std::nullopt,
                   [](LTGA& t) {
                     // Fills in the flag, size, depth and type, so the missing pixel buffer is the
                     // one condition left to fail.
                     t.m_loaded = true;
                     t.m_width = t.m_height = 2;
                     t.m_bpp = 8;
                     t.m_Type = LImageType::itGray;
                   },
                   "Lib/Util/io/LTGA.cpp:297: void LTGA::ScaleDown(): Assertion `m_pixels != nullptr' failed.\n"},
        AssertCase{"OneColumn", File({3, 1, 2, 8}, {}, {1, 2}), nullptr,
                   "Lib/Util/io/LTGA.cpp:298: void LTGA::ScaleDown(): Assertion `m_width >= 2 && m_height >= 2' "
                   "failed.\n"},
        AssertCase{"OneRow", File({3, 2, 1, 8}, {}, {1, 2}), nullptr,
                   "Lib/Util/io/LTGA.cpp:298: void LTGA::ScaleDown(): Assertion `m_width >= 2 && m_height >= 2' "
                   "failed.\n"},
        AssertCase{"UndefinedType", File({3, 2, 2, 8}, {}, {1, 2, 3, 4}),
                   [](LTGA& t) { t.m_Type = LImageType::itUndefined; },
                   "Lib/Util/io/LTGA.cpp:299: void LTGA::ScaleDown(): Assertion `m_Type != "
                   "LImageType::itUndefined' failed.\n"}),
    CaseName<AssertCase>);

}  // namespace
