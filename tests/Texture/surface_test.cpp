/*
 * Tests the copy-on-write image type nvtt::Surface, which stores four float channels as separate
 * planes. Many tests fill a surface with values that encode channel and texel, run one operation
 * and compare the planes afterwards. Results are mostly read through a const Surface&, because the
 * non-const data() and channel() count as writes and give a shared surface planes of its own.
 * Sharing is therefore observed by comparing const data pointers. Refused calls are checked both
 * for their false result and, in places, for leaving the old contents intact.
 */
#include <nvtt/nvtt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using nvtt::Surface;

// A w x h surface whose channel c holds c * 1000 + y * w + x.
Surface numbered(int w, int h) {
  Surface s;
  // EXPECT rather than ASSERT, since the ASSERT macros return void and cannot be used in a
  // function that returns a value.
  EXPECT_TRUE(s.setImage(w, h, 1));
  // For numbered(3, 2), channel 1 at x = 2, y = 1 has i = 5 and holds 1005. Values stay distinct
  // between channels as long as w * h is at most 1000.
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < w * h; ++i) s.channel(c)[i] = float(c * 1000 + i);
  return s;
}

TEST(Surface, CopiesShareUntilOneChanges) {
  Surface a = numbered(3, 2);
  Surface b = a;
  const Surface& cb = b;
  EXPECT_EQ(cb.data(), static_cast<const Surface&>(a).data());

  b.channel(1)[0] = -5.0f;  // b detaches
  EXPECT_NE(cb.data(), static_cast<const Surface&>(a).data());
  // 1000 is what numbered() put in channel 1, texel 0, so the write through b did not reach a.
  EXPECT_EQ(static_cast<const Surface&>(a).channel(1)[0], 1000.0f);
  EXPECT_EQ(cb.channel(1)[0], -5.0f);

  // Every mutator detaches: a third copy is untouched by each of them.
  const auto mutators = std::vector<void (*)(Surface&)>{
      [](Surface& s) { s.clamp(0, 0.0f, 1.0f); },  [](Surface& s) { s.toGamma(2.2f); },
      [](Surface& s) { s.toLinear(2.2f); },        [](Surface& s) { s.flipX(); },
      [](Surface& s) { s.flipY(); },               [](Surface& s) { s.data()[0] = 7.0f; },
      [](Surface& s) { s.copy(numbered(1, 1), 0, 0, 0, 1, 1, 1, 2, 1, 0); },
  };
  // Each mutator gets a fresh pair, so the effect of one cannot hide or cause a failure in the
  // next.
  for (size_t i = 0; i < mutators.size(); ++i) {
    Surface original = numbered(3, 2);
    Surface changed = original;
    // Both surfaces still share their planes here, so a mutator that writes before detaching
    // changes original as well and fails the comparison below.
    mutators[i](changed);
    const Surface& o = original;
    for (int c = 0; c < 4; ++c)
      for (int t = 0; t < 6; ++t) ASSERT_EQ(o.channel(c)[t], float(c * 1000 + t)) << "mutator " << i;
  }
}

TEST(Surface, AssignmentAndSelfAssignment) {
  Surface a = numbered(2, 2);
  Surface b;
  EXPECT_TRUE(b.isNull());
  b = a;
  // The planes must survive being assigned to their own holder; releasing the old ones before
  // taking the new ones would lose them.
  a = a;
  EXPECT_EQ(a.width(), 2);
  EXPECT_EQ(static_cast<const Surface&>(a).channel(3)[3], 3003.0f);
  // Drops a's hold on the planes while b still uses them, so b must go on reading 3003 (channel 3,
  // texel 3).
  a = Surface();
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(static_cast<const Surface&>(b).channel(3)[3], 3003.0f);
  EXPECT_EQ(a.data(), nullptr);
  // Channels run from 0 to 3; an index past the end gives null instead of a pointer beyond the
  // planes.
  EXPECT_EQ(b.channel(4), nullptr);
}

TEST(Surface, SetImageZeroedAndRefusesEmpty) {
  Surface s;
  ASSERT_TRUE(s.setImage(4, 3, 2));
  EXPECT_EQ(s.width(), 4);
  EXPECT_EQ(s.height(), 3);
  EXPECT_EQ(s.depth(), 2);
  const Surface& cs = s;
  // 4 x 3 x 2 is 24 texels per plane, and the four planes lie back to back, so one index covers
  // them all.
  for (int i = 0; i < 4 * 24; ++i) ASSERT_EQ(cs.data()[i], 0.0f);
  EXPECT_EQ(cs.channel(1) - cs.channel(0), 24);
  for (auto [w, h, d] : {std::tuple{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {-1, 1, 1}, {1 << 30, 1 << 30, 1 << 30}})
    EXPECT_FALSE(s.setImage(w, h, d)) << w << " " << h << " " << d;
  EXPECT_EQ(s.width(), 4);  // a refused image keeps the old one
}

TEST(Surface, SetImageFromEachInputFormat) {
  // Bytes come in the order blue, green, red, alpha. The second texel has red 153, and 153 / 255 =
  // 0.6.
  const uint8_t bgra[8] = {0, 0, 255, 255, 51, 102, 153, 0};
  Surface s;
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_BGRA_8UB, 2, 1, 1, bgra));
  const Surface& cs = s;
  // Indexed by channel, then texel, to match the planar result rather than the interleaved input.
  const float expected8[4][2] = {{1.0f, 0.6f}, {0.0f, 0.4f}, {0.0f, 0.2f}, {1.0f, 0.0f}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cs.channel(c)[i], expected8[c][i]) << c << " " << i;

  // Floats are taken over without clamping to 0..1. The size is 1 x 2, so the second group of four
  // lands in the second row.
  const float rgba[8] = {1.5f, -2.0f, 3.25f, 0.5f, 1e30f, 0.0f, -0.0f, 7.0f};
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_RGBA_32F, 1, 2, 1, rgba));
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(cs.channel(c)[0], rgba[c]);
    EXPECT_EQ(cs.channel(c)[1], rgba[4 + c]);
  }

  const float red[3] = {2.0f, -1.0f, 0.25f};
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_R_32F, 3, 1, 1, red));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cs.channel(0)[i], red[i]);
    EXPECT_EQ(cs.channel(1)[i], 0.0f);
    EXPECT_EQ(cs.channel(2)[i], 0.0f);
    EXPECT_EQ(cs.channel(3)[i], 0.0f);  // alpha 0, not 1
  }
  // The size is valid in both calls: a null pointer and an unknown format value are each reason
  // enough to refuse.
  EXPECT_FALSE(s.setImage(nvtt::InputFormat_R_32F, 3, 1, 1, nullptr));
  EXPECT_FALSE(s.setImage(nvtt::InputFormat(7), 3, 1, 1, red));
}

// Converting into a surface of the same size may reuse its planes: never those
// of a copy, nor when the texels come from those planes.
TEST(Surface, SetImageIntoSharedOrOwnPlanes) {
  Surface s = numbered(3, 2);
  const Surface copy = s;
  const float rgba[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  // The size matches, so reuse is tempting, but copy still holds the same planes and must keep its
  // old numbers.
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_RGBA_32F, 3, 2, 1, rgba));
  const Surface& cs = s;
  for (int c = 0; c < 4; ++c)
    for (int t = 0; t < 6; ++t) {
      ASSERT_EQ(cs.channel(c)[t], rgba[t * 4 + c]);
      ASSERT_EQ(copy.channel(c)[t], float(c * 1000 + t));
    }

  // All 24 floats of s read as 6 x 1 interleaved texels, then as a 24 x 1 red plane.
  std::vector<float> planar(cs.data(), cs.data() + 24);
  // Source and target are the same memory in different orders. Result float 1 is red of texel 1,
  // while source float 1 is green of texel 0, so writing in place would destroy input not yet
  // read.
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_RGBA_32F, 3, 2, 1, cs.data()));
  for (int c = 0; c < 4; ++c)
    for (int t = 0; t < 6; ++t) ASSERT_EQ(cs.channel(c)[t], planar[size_t(t) * 4 + c]);
  // The previous conversion changed the contents, so the expected values are taken again.
  planar.assign(cs.data(), cs.data() + 24);
  // Here the planes grow from 6 to 24 texels, so new ones are needed, and the old ones must stay
  // alive until the input has been read.
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_R_32F, 24, 1, 1, cs.data()));
  for (int t = 0; t < 24; ++t) ASSERT_EQ(cs.channel(0)[t], planar[size_t(t)]);
  for (int t = 0; t < 24; ++t) ASSERT_EQ(cs.channel(3)[t], 0.0f);
}

TEST(Surface, SetImageFromHalves) {
  struct Case {
    uint16_t half;
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // For 0x3555 the exponent field is 13 and the fraction 341, giving 2^(13 - 15) * (1 + 341 /
  // 1024) = 0.333251953125. Subnormals have no implicit 1: 0x8200 is -512 * 2^-24.
  const Case cases[] = {
      {0x0000, 0.0f},          {0x8000, -0.0f},       {0x3C00, 1.0f},         {0xC000, -2.0f},
      {0x3555, 0.333251953125f}, {0x7BFF, 65504.0f},  {0x0400, 6.103515625e-05f},  // smallest normal
      {0x0001, 5.9604644775390625e-08f},                                        // smallest subnormal
      {0x03FF, 6.0975551605224609375e-05f},                                     // largest subnormal
      {0x8200, -3.0517578125e-05f},                                             // negative subnormal
      {0x7C00, inf},           {0xFC00, -inf},
  };
  std::vector<uint16_t> texels;
  for (const Case& c : cases) texels.insert(texels.end(), {c.half, c.half, c.half, c.half});
  const int n = int(std::size(cases));
  Surface s;
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_RGBA_16F, n, 1, 1, texels.data()));
  const Surface& cs = s;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) {
      const float v = cs.channel(c)[i];
      EXPECT_EQ(v, cases[i].value) << std::hex << cases[i].half;
      // -0.0 and 0.0 compare equal, so the sign needs its own check.
      EXPECT_EQ(std::signbit(v), std::signbit(cases[i].value)) << std::hex << cases[i].half;
    }

  // All exponent bits set with a nonzero fraction means NaN, for either sign and even for the
  // smallest fraction. NaN never equals itself, hence isnan below.
  const uint16_t nan[4] = {0x7E00, 0xFC01, 0x7C01, 0x7FFF};
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_RGBA_16F, 1, 1, 1, nan));
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isnan(cs.channel(c)[0])) << c;
}

TEST(Surface, ClampAverageAndGamma) {
  Surface s;
  const float rgba[16] = {-1, 0.25f, 4, 1, 2, 0.5f, 9, 0, 0.5f, 1, 16, 3, 8, 0.25f, 1, 0};
  ASSERT_TRUE(s.setImage(nvtt::InputFormat_RGBA_32F, 2, 2, 1, rgba));
  EXPECT_FLOAT_EQ(s.average(0, -1, 1.0f), 9.5f / 4);
  // The alphas 1, 0, 3, 0 leave only the first and third texels: (-1 + 1.5) / 4 = 0.125.
  EXPECT_FLOAT_EQ(s.average(0, 3, 1.0f), (-1 * 1 + 0.5f * 3) / 4.0f);  // alpha-weighted
  // The last argument is the power of the mean: blue values are squared, averaged, and the root is
  // taken of the result.
  EXPECT_FLOAT_EQ(s.average(2, -1, 2.0f), std::sqrt((16 + 81 + 256 + 1) / 4.0f));
  EXPECT_EQ(Surface().average(0, -1, 1.0f), 0.0f);

  Surface c = s;
  c.clamp(0, 0.0f, 1.0f);
  const Surface& cc = c;
  EXPECT_EQ(cc.channel(0)[0], 0.0f);
  EXPECT_EQ(cc.channel(0)[1], 1.0f);
  EXPECT_EQ(cc.channel(0)[2], 0.5f);
  EXPECT_EQ(cc.channel(1)[0], 0.25f);  // other channels untouched

  Surface g = s;
  // Gamma 2 takes the square root of the colour channels, so blue 4 becomes 2 and 16 becomes 4;
  // toLinear(2) below squares them back.
  g.toGamma(2.0f);
  const Surface& cg = g;
  EXPECT_FLOAT_EQ(cg.channel(2)[0], 2.0f);
  EXPECT_FLOAT_EQ(cg.channel(2)[2], 4.0f);
  EXPECT_EQ(cg.channel(3)[2], 3.0f);  // alpha untouched
  g.toLinear(2.0f);
  EXPECT_FLOAT_EQ(cg.channel(2)[3], 1.0f);
  EXPECT_FLOAT_EQ(cg.channel(1)[1], 0.5f);

  // A gamma within 0.0001 of 1 leaves the surface alone (no sharing is broken either).
  Surface same = s;
  same.toGamma(1.00005f);
  same.toLinear(0.99995f);
  // Equal pointers show more than equal values: the calls returned before detaching.
  EXPECT_EQ(static_cast<const Surface&>(same).data(), static_cast<const Surface&>(s).data());
}

TEST(Surface, FlipsMirrorEveryChannelAndSlice) {
  Surface s;
  ASSERT_TRUE(s.setImage(3, 2, 2));
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 12; ++i) s.channel(c)[i] = float(c * 100 + i);
  Surface x = s, y = s;
  x.flipX();
  y.flipY();
  const Surface &cx = x, &cy = y;
  for (int c = 0; c < 4; ++c)
    for (int z = 0; z < 2; ++z)
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
          // Rows are mirrored within their own slice, never across slices. For z = 1, row = 0, col
          // = 0 the index is 6; flipX must bring in texel 8 and flipY texel 9.
          const int i = (z * 2 + row) * 3 + col;
          EXPECT_EQ(cx.channel(c)[i], float(c * 100 + (z * 2 + row) * 3 + 2 - col));
          EXPECT_EQ(cy.channel(c)[i], float(c * 100 + (z * 2 + 1 - row) * 3 + col));
        }
}

TEST(Surface, CopyAndSubImage) {
  const Surface src = numbered(4, 3);
  Surface dst;
  ASSERT_TRUE(dst.setImage(5, 5, 1));
  // The arguments are source corner, box size, then target corner. Target texel (3, 0) receives
  // source texel (1, 1), which is 1 * 4 + 1 = 5 in channel 0.
  ASSERT_TRUE(dst.copy(src, 1, 1, 0, 2, 2, 1, 3, 0, 0));
  const Surface& cd = dst;
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool inside = x >= 3 && y < 2;
        const float expected = inside ? float(c * 1000 + (y + 1) * 4 + (x - 3 + 1)) : 0.0f;
        ASSERT_EQ(cd.channel(c)[y * 5 + x], expected) << c << " " << x << " " << y;
      }
  // Boxes that leave either surface are refused and change nothing.
  EXPECT_FALSE(dst.copy(src, 3, 0, 0, 2, 1, 1, 0, 0, 0));
  // The target box would end at 4 + 2 = 6, past the width of 5; in the call before, the source box
  // ends at 5, past 4.
  EXPECT_FALSE(dst.copy(src, 0, 0, 0, 2, 1, 1, 4, 0, 0));
  EXPECT_FALSE(dst.copy(src, -1, 0, 0, 1, 1, 1, 0, 0, 0));
  EXPECT_FALSE(dst.copy(src, 0, 0, 0, 1, 1, 2, 0, 0, 0));
  EXPECT_FALSE(dst.copy(Surface(), 0, 0, 0, 1, 1, 1, 0, 0, 0));
  EXPECT_EQ(cd.channel(0)[0], 0.0f);

  // Overlapping copy within one surface reads the pixels as they were.
  Surface self = numbered(4, 1);
  // 0 1 2 3 must become 0 0 1 2. Copying left to right in place would spread the first 0 over the
  // whole row.
  ASSERT_TRUE(self.copy(self, 0, 0, 0, 3, 1, 1, 1, 0, 0));
  const Surface& cs = self;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(cs.channel(0)[x], float(x == 0 ? 0 : x - 1));

  // Bounds are inclusive pairs for x, y and z: columns 1 to 3 of row 2, so channel 0 reads 9, 10,
  // 11.
  const Surface sub = src.createSubImage(1, 3, 2, 2, 0, 0);
  ASSERT_EQ(sub.width(), 3);
  ASSERT_EQ(sub.height(), 1);
  for (int c = 0; c < 4; ++c)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(sub.channel(c)[x], float(c * 1000 + 2 * 4 + 1 + x));
  // Column 4 lies outside a width of 4, and the next call has its bounds reversed; both give a
  // null surface.
  EXPECT_TRUE(src.createSubImage(1, 4, 0, 0, 0, 0).isNull());
  EXPECT_TRUE(src.createSubImage(2, 1, 0, 0, 0, 0).isNull());
}

TEST(Surface, SampleLinearClamp) {
  // 2 x 2, red: 0 1 / 2 3; texel centres at 0.25 and 0.75.
  const Surface s = numbered(2, 2);
  // A coordinate maps to texel position s * 2 - 0.5, so s = 0.375 lies a quarter of the way from
  // column 0 to 1, and on the lower row gives 2.25. Positions beyond the outer centres take the
  // edge texel, and NaN in s acts like the left edge.
  struct Case {
    float s, t, expected;
  } cases[] = {
      {0.25f, 0.25f, 0.0f}, {0.75f, 0.25f, 1.0f}, {0.25f, 0.75f, 2.0f}, {0.75f, 0.75f, 3.0f},
      {0.5f, 0.25f, 0.5f},  {0.5f, 0.5f, 1.5f},   {0.375f, 0.75f, 2.25f},
      {0.0f, 0.0f, 0.0f},   {-3.0f, 0.25f, 0.0f}, {1.0f, 1.0f, 3.0f},  {9.0f, -9.0f, 1.0f},  // clamped
      {std::nanf(""), 0.75f, 2.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(s.sampleLinearClamp(0, c.s, c.t), c.expected) << c.s << " " << c.t;
  EXPECT_FLOAT_EQ(s.sampleLinearClamp(2, 0.5f, 0.5f), 2001.5f);
  EXPECT_EQ(Surface().sampleLinearClamp(0, 0.5f, 0.5f), 0.0f);
}

}  // namespace
