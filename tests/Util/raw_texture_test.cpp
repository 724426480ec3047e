/*
 * Tests RawTextureContainer, which owns a block of interleaved channel values, and the Flip and
 * Swizzle functions that work on it. Inputs are mostly numbered so that every value names its
 * pixel and channel, and results are compared value by value. Wrong arguments trip an assertion
 * that prints to standard output and throws AssertException. FailedAssertion catches that and
 * hands back the text, after which the tests check that the output was not written.
 */
#include "Lib/Util/tools/texture_conversion_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using tex_util::Extent;
using tex_util::Layout;
using tex_util::RawTextureContainer;
using tex_util::Swizzles;

namespace {

// Channel k of pixel p holds 10 * p + k + 1, so a misplaced value shows.
RawTextureContainer<float> Numbered(Extent extent, uint32_t channels) {
  RawTextureContainer<float> t(extent, channels);
  // Widened before multiplying so that the product is not computed in 32 bits.
  const size_t values = size_t(extent.width) * extent.height * channels;
  // With 3 channels, i = 5 is pixel 1, channel 2, and holds 13. Values stay distinct for up to ten
  // channels.
  for (size_t i = 0; i < values; ++i) t.GetData()[i] = float(10 * (i / channels) + i % channels + 1);
  return t;
}

std::vector<float> Values(const RawTextureContainer<float>& t) {
  const size_t n = size_t(t.GetExtent().width) * t.GetExtent().height * t.GetNumChannels();
  // An empty texture has a null data pointer, so no range is built from it.
  return n ? std::vector<float>(t.GetData(), t.GetData() + n) : std::vector<float>();
}

// Runs f, which must fail an assertion, and returns what it printed.
template <class F>
std::string FailedAssertion(F f) {
  // Capturing starts before f runs and is collected after the throw has been caught, so the
  // printed message is complete.
  testing::internal::CaptureStdout();
  EXPECT_THROW(f(), AssertException);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(RawTextureContainer, StartsZeroedWithItsLayout) {
  RawTextureContainer<float> t(Layout(Extent(3, 2), 4));
  EXPECT_EQ(t.GetExtent(), Extent(3, 2));
  EXPECT_EQ(t.GetNumChannels(), 4u);
  EXPECT_EQ(t.GetLayout(), Layout(Extent(3, 2), 4));
  EXPECT_EQ(t.GetComponentType(), 0u);
  EXPECT_EQ(t.GetRawData(), static_cast<void*>(t.GetData()));
  EXPECT_THAT(Values(t), testing::Each(0.0f));
  // The Each matcher also accepts an empty list, so the count is checked separately: 3 * 2 * 4 =
  // 24.
  EXPECT_EQ(Values(t).size(), 24u);

  RawTextureContainer<float> empty(Extent(0, 5), 3);
  EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(RawTextureContainer, MoveLeavesSourceWithItsLayoutAndNoValues) {
  RawTextureContainer<float> source = Numbered(Extent(2, 2), 3);
  const float* values = source.GetData();
  RawTextureContainer<float> moved(std::move(source));
  // The same address shows that the buffer changed hands without being copied.
  EXPECT_EQ(moved.GetData(), values);
  EXPECT_EQ(moved.GetLayout(), Layout(Extent(2, 2), 3));
  // A moved-from container still reports its full layout, so only a null GetData() tells that it
  // has no values.
  EXPECT_EQ(source.GetLayout(), Layout(Extent(2, 2), 3));
  EXPECT_EQ(source.GetData(), nullptr);

  RawTextureContainer<float> target(Extent(1, 1), 1);
  target = std::move(moved);
  EXPECT_EQ(target.GetData(), values);
  EXPECT_EQ(target.GetLayout(), Layout(Extent(2, 2), 3));
  EXPECT_EQ(moved.GetData(), nullptr);
  EXPECT_EQ(moved.GetLayout(), Layout(Extent(2, 2), 3));

  RawTextureContainer<float>& self = target;
  // Freeing the target's buffer before taking over the source's would lose the values here, as
  // both are the same object.
  target = std::move(self);
  EXPECT_EQ(target.GetData(), values);
  // Index 11 is the last of 2 * 2 * 3 values: pixel 3, channel 2, hence 33.
  EXPECT_EQ(target.GetData()[11], 33.0f);
}

TEST(RawTextureContainer, RefusesSizesThatCannotBeAllocated) {
  const uint32_t max = std::numeric_limits<uint32_t>::max();
  // The first product wraps 64 bits; the second fits but exceeds any memory.
  EXPECT_THROW(RawTextureContainer<float>(Extent(max, max), max), std::length_error);
  // (2^32 - 1)^2 values is just below 2^64, before the four bytes of each float are counted.
  EXPECT_THROW(RawTextureContainer<float>(Extent(max, max), 1), std::length_error);
}

TEST(Flip, ReversesRowOrder) {
  // Covers no rows, a single row that stays put, an even count, and an odd count whose middle row
  // stays put.
  for (uint32_t height : {0u, 1u, 2u, 5u}) {
    SCOPED_TRACE(height);
    const RawTextureContainer<float> in = Numbered(Extent(3, height), 2);
    RawTextureContainer<float> out(in.GetLayout());
    tex_util::Flip(in, out);
    const std::vector<float> a = Values(in), b = Values(out);
    const size_t row = 3 * 2;
    // For height 5, output row 0 is compared with input row 4, which is floats 24 to 29.
    for (uint32_t y = 0; y < height; ++y)
      EXPECT_EQ(std::vector<float>(b.begin() + y * row, b.begin() + (y + 1) * row),
                std::vector<float>(a.begin() + (height - 1 - y) * row, a.begin() + (height - y) * row));
  }
}

TEST(Flip, RefusesOtherLayoutsAndFlippingInPlace) {
  const RawTextureContainer<float> in(Extent(2, 2), 3);
  RawTextureContainer<float> fourChannels(Extent(2, 2), 4);
  // The pattern includes the line number and wording of the assertion in the header, so moving or
  // rewording it there means updating it here. The same holds for the other patterns below.
  EXPECT_THAT(FailedAssertion([&] { tex_util::Flip(in, fourChannels); }),
              testing::MatchesRegex(".*Lib/Util/tools/texture_conversion_util\\.h:96: .*"
                                    "Assertion `in\\.GetLayout\\(\\) == out\\.GetLayout\\(\\)' failed\\.\n"));
  EXPECT_THAT(Values(fourChannels), testing::Each(0.0f));

  RawTextureContainer<float> same = Numbered(Extent(2, 2), 3);
  // Reversing rows in place would overwrite rows still to be read, so the same object is refused
  // and, as checked next, left unchanged.
  EXPECT_THAT(FailedAssertion([&] { tex_util::Flip(same, same); }),
              testing::MatchesRegex(".*texture_conversion_util\\.h:97: .*Assertion `&in != &out' failed\\.\n"));
  EXPECT_EQ(Values(same), Values(Numbered(Extent(2, 2), 3)));
}

namespace {
// Negative, so they cannot be mistaken for a channel index.
constexpr int Zero = -1, One = -2;  // expected constants in place of an input channel

// With inPlace set, the input is also the output, so both channel counts must agree.
struct SwizzleCase {
  const char* name;
  uint32_t inChannels, outChannels;
  bool inPlace;
  Swizzles selectors;
  std::vector<int> expected;  // per output channel: the input channel it shows, or Zero/One
};
}  // namespace

TEST(Swizzle, SelectsChannelsAndConstants) {
  // Selector 4 means zero and 5 means one, even when the input has that many channels. A selector
  // below 4 whose channel is absent gives 1 in the fourth output and 0 elsewhere: with two
  // channels, selector 2 yields both. Selectors beyond the output's channel count are ignored.
  const SwizzleCase cases[] = {
      {"rgb to rgba", 3, 4, false, {0, 1, 2, 3}, {0, 1, 2, One}},
      {"grey to rgba", 1, 4, false, {0, 0, 0, 3}, {0, 0, 0, One}},
      {"swap red and blue in place", 4, 4, true, {2, 1, 0, 3}, {2, 1, 0, 3}},
      {"in place reading ahead", 4, 4, true, {1, 1, 3, 3}, {1, 1, 3, 3}},
      {"selector 4 of six channels is zero", 6, 4, false, {4, 1, 5, 5}, {Zero, 1, One, One}},
      {"missing channels give 0 and 1", 2, 4, false, {0, 1, 2, 2}, {0, 1, Zero, One}},
      {"fewer outputs than selectors", 3, 2, false, {2, 0, 1, 1}, {2, 0}},
      {"in place into fewer channels used", 3, 3, true, {2, 2, 0, 3}, {2, 2, 0}},
  };
  for (const SwizzleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Extent extent(3, 2);
    // Kept apart because an in-place case overwrites in, and the expected values must come from
    // the unchanged input.
    const RawTextureContainer<float> original = Numbered(extent, c.inChannels);
    RawTextureContainer<float> in = Numbered(extent, c.inChannels);
    RawTextureContainer<float> separate(extent, c.outChannels);
    RawTextureContainer<float>& out = c.inPlace ? in : separate;
    // In place, a pixel's inputs must be read before its outputs are written: in the red and blue
    // swap, output 0 replaces the red that output 2 still needs.
    tex_util::Swizzle(in, out, c.selectors);
    for (uint32_t p = 0; p < 6; ++p)
      for (uint32_t k = 0; k < c.outChannels; ++k) {
        const int e = c.expected[k];
        // For that swap, pixel 1, channel 0 expects original value 1 * 4 + 2 = 6, which is 13.
        const float want = e == Zero ? 0.0f : e == One ? 1.0f : original.GetData()[p * c.inChannels + e];
        EXPECT_EQ(out.GetData()[p * c.outChannels + k], want) << "pixel " << p << " channel " << k;
      }
  }
}

TEST(Swizzle, RefusesBadArgumentsBeforeWriting) {
  const RawTextureContainer<float> in = Numbered(Extent(2, 2), 3);
  RawTextureContainer<float> other(Extent(2, 3), 4);
  EXPECT_THAT(FailedAssertion([&] { tex_util::Swizzle(in, other, Swizzles{0, 1, 2, 3}); }),
              testing::MatchesRegex(".*texture_conversion_util\\.h:29: .*"
                                    "Assertion `in\\.GetExtent\\(\\) == out\\.GetExtent\\(\\)' failed\\.\n"));
  RawTextureContainer<float> out(Extent(2, 2), 4);
  // A negative selector is refused. The message is ignored here; the throw is checked inside
  // FailedAssertion.
  FailedAssertion([&] { tex_util::Swizzle(in, out, Swizzles{0, -1, 2, 3}); });
  RawTextureContainer<float> five(Extent(2, 2), 5);
  // Four selectors cannot describe five output channels.
  FailedAssertion([&] { tex_util::Swizzle(in, five, Swizzles{0, 1, 2, 3}); });
  // The numbered input contains no zeros, so a channel copied before the refusal would show.
  EXPECT_THAT(Values(out), testing::Each(0.0f));
  EXPECT_THAT(Values(five), testing::Each(0.0f));
}
