/*
 * Checks the direction and solid angle of cube-map texels against values worked out by hand, a
 * second formula, a numerical integral and the geometry of the cube. Directions are tested first,
 * for placement on each face and for how faces meet, and the table is then compared with the
 * functions it must agree with. Some comparisons are bit for bit, so a rewrite that only changes
 * rounding fails them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "src/cubemap/texel_table.h"

using namespace nvtt2;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The vector must not be zero, as the length is not checked.
Vector3 normalised(float x, float y, float z) {
  const float inv = 1.0f / std::sqrt(x * x + y * y + z * z);
  return Vector3{x * inv, y * inv, z * inv};
}

void expectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-6f);
  EXPECT_NEAR(got.y, want.y, 1e-6f);
  EXPECT_NEAR(got.z, want.z, 1e-6f);
}

// Compares bytes, so unlike == it tells -0 from 0. This matters at edge 1, where u and v are 0 and
// the negated components become -0.
bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The texel-centre direction as the lat-long input computes it, written out
// independently of texelDirection.
Vector3 independentDirection(int face, int x, int y, int edge) {
  const float s = 2.0f / float(edge);
  // The order of the float operations counts, because the result is compared by bits: an equal
  // formula such as (2x + 1) / edge - 1 may round differently. For edge 2 the centres are at -0.5
  // and 0.5.
  const float u = (float(x) + 0.5f) * s - 1.0f, v = (float(y) + 0.5f) * s - 1.0f;
  float d[3];
  // The faces go in pairs of opposite directions along x, y and z. On the four side faces v runs
  // downwards, hence y = -v.
  switch (face) {
    case 0: d[0] = 1.0f, d[1] = -v, d[2] = -u; break;
    case 1: d[0] = -1.0f, d[1] = -v, d[2] = u; break;
    case 2: d[0] = u, d[1] = 1.0f, d[2] = v; break;
    case 3: d[0] = u, d[1] = -1.0f, d[2] = -v; break;
    case 4: d[0] = u, d[1] = -v, d[2] = 1.0f; break;
    default: d[0] = -u, d[1] = -v, d[2] = -1.0f; break;
  }
  const float inv = 1.0f / sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return Vector3{d[0] * inv, d[1] * inv, d[2] * inv};
}

}  // namespace

TEST(TexelDirection, PlacementExamples) {
  // Texel (0, 0) has u = v = -0.5, and face 0 maps that to (1, -v, -u) = (1, 0.5, 0.5).
  expectNear(texelDirection(0, 0, 0, 2, EdgeFixup_None), normalised(1.0f, 0.5f, 0.5f));
  expectNear(texelDirection(4, 1, 1, 2, EdgeFixup_None), normalised(0.5f, -0.5f, 1.0f));
  // Stretch puts the outer texel centres on the face border: at edge 3 the columns lie at -1, 0
  // and 1, so texel 0 reaches the cube's corner and texel 1 stays in the middle.
  expectNear(texelDirection(4, 0, 0, 3, EdgeFixup_Stretch), normalised(-1.0f, 1.0f, 1.0f));
  expectNear(texelDirection(4, 1, 1, 3, EdgeFixup_Stretch), Vector3{0.0f, 0.0f, 1.0f});
  // Warp at edge 2: a = 4, so u = v = -0.5 + 4 * (-0.5)^3 = -1.
  expectNear(texelDirection(0, 0, 0, 2, EdgeFixup_Warp), normalised(1.0f, 1.0f, 1.0f));
}

TEST(TexelDirection, MatchesTheTexelCentreFormulaBitForBit) {
  // Edges such as 3, 5 and 33 are included because 2 / edge is not exact there.
  for (int edge : {1, 2, 3, 5, 16, 33, 128})
    for (int f = 0; f < 6; f++)
      for (int y = 0; y < edge; y++)
        for (int x = 0; x < edge; x++)
          ASSERT_TRUE(sameBits(texelDirection(f, uint32_t(x), uint32_t(y), uint32_t(edge), EdgeFixup_None),
                               independentDirection(f, x, y, edge)))
              << "edge " << edge << " face " << f << " texel " << x << ", " << y;
}

TEST(TexelDirection, FacesMeetAlongAllTwelveEdges) {
  // Every texel on a face border has a texel of a neighbouring face within
  // about one texel; the pairs of faces that meet so are exactly the 12 edges.
  const uint32_t e = 8;
  // Pairs are stored with the smaller face first, so a meeting seen from either side counts once.
  // Six faces form 15 pairs, and without the 3 opposite ones 12 remain.
  std::set<std::pair<int, int>> meeting;
  for (int f = 0; f < 6; f++)
    for (uint32_t y = 0; y < e; y++)
      for (uint32_t x = 0; x < e; x++) {
        // Only border texels are of interest.
        if (x != 0 && y != 0 && x != e - 1 && y != e - 1) continue;
        const Vector3 d = texelDirection(f, x, y, e, EdgeFixup_None);
        // Below any cosine, so the first candidate is taken.
        float best = -2.0f;
        int bestFace = -1;
        for (int g = 0; g < 6; g++) {
          if (g == f) continue;
          for (uint32_t v = 0; v < e; v++)
            for (uint32_t u = 0; u < e; u++) {
              // For unit vectors the dot product is the cosine of the angle, so the largest one
              // marks the nearest texel.
              const float c = dot(d, texelDirection(g, u, v, e, EdgeFixup_None));
              if (c > best) best = c, bestFace = g;
            }
        }
        // Rounding can lift the dot product just above 1, where acos gives NaN; fmin prevents
        // that. The limit is 1.1 / 8 = 0.1375 radians.
        EXPECT_LT(std::acos(std::fmin(best, 1.0f)), 1.1f / float(e)) << "face " << f << " texel " << x << ", " << y;
        meeting.insert({std::min(f, bestFace), std::max(f, bestFace)});
      }
  EXPECT_EQ(meeting.size(), 12u);
  for (int f = 0; f < 6; f += 2) EXPECT_EQ(meeting.count({f, f + 1}), 0u) << "opposite faces " << f << ", " << f + 1;
}

TEST(TexelTable, SolidAnglesCoverTheSphereForEvenAndOddEdges) {
  for (uint32_t edge : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 31u, 64u, 255u, 256u}) {
    const TexelTable table(edge);
    double total = 0;
    for (int f = 0; f < 6; f++) {
      // Summed in double: adding up to 65536 small floats in float would build up errors near the
      // tolerance.
      double face = 0;
      for (uint32_t y = 0; y < edge; y++)
        for (uint32_t x = 0; x < edge; x++) {
          const float sa = table.solidAngle(f, x, y);
          // Every texel, odd edges included, gets its own solid angle.
          ASSERT_NEAR(sa, solidAngleTerm(x, y, 1.0 / edge), 2e-7 * sa) << "edge " << edge << " texel " << x << ", " << y;
          face += sa;
        }
      // By symmetry a face covers a sixth of the sphere, 4 pi / 6.
      EXPECT_NEAR(face, 2.0 * kPi / 3.0, 1e-6) << "edge " << edge << " face " << f;
      total += face;
    }
    EXPECT_NEAR(total, 4.0 * kPi, 4e-6) << "edge " << edge;
  }
}

TEST(TexelTable, SolidAnglesFoldByTheFaceSymmetry) {
  const TexelTable table(4);
  const float corner = table.solidAngle(0, 0, 0);
  // Mirrored texels must be equal exactly, not just nearly.
  EXPECT_EQ(table.solidAngle(0, 3, 0), corner);
  EXPECT_EQ(table.solidAngle(0, 0, 3), corner);
  EXPECT_EQ(table.solidAngle(0, 3, 3), corner);
  const float centre = table.solidAngle(0, 1, 1);
  EXPECT_EQ(table.solidAngle(0, 2, 1), centre);
  EXPECT_EQ(table.solidAngle(0, 1, 2), centre);
  EXPECT_EQ(table.solidAngle(0, 2, 2), centre);
  for (uint32_t y = 0; y < 4; y++)
    for (uint32_t x = 0; x < 4; x++) EXPECT_LE(table.solidAngle(0, x, y), centre);
  // Texels shrink towards the corner, where they are farther away and seen at a slant.
  EXPECT_LT(corner, table.solidAngle(0, 1, 0));
}

TEST(TexelTable, SolidAngleIsAccurateAtLargeEdges) {
  // The corner texel of a 1024 face, against a double-precision integration.
  const uint32_t e = 1024;
  const double d = 1.0 / e;
  double integral = 0;
  const int n = 64;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      const double u = -1.0 + (i + 0.5) * 2.0 * d / n, v = -1.0 + (j + 0.5) * 2.0 * d / n;
      // Midpoint rule over 64 * 64 cells: a patch of the face at (u, v) covers (1 + u^2 +
      // v^2)^(-3/2) times its area.
      integral += std::pow(1.0 + u * u + v * v, -1.5) * (2.0 * d / n) * (2.0 * d / n);
    }
  // The tolerance is relative because the angle itself is only about 7e-7; an absolute 1e-6 would
  // even accept 0.
  EXPECT_NEAR(solidAngleTerm(0, 0, d), integral, 1e-5 * integral);
}

// The table takes no fixup argument and holds the directions of EdgeFixup_None, so stretched or
// warped directions have to come from texelDirection.
TEST(TexelTable, StoresTheUnwarpedDirections) {
  for (uint32_t edge : {1u, 3u, 16u}) {
    const TexelTable table(edge);
    for (int f = 0; f < 6; f++)
      for (uint32_t y = 0; y < edge; y++)
        for (uint32_t x = 0; x < edge; x++)
          ASSERT_TRUE(sameBits(table.direction(f, x, y), texelDirection(f, x, y, edge, EdgeFixup_None)));
  }
}
