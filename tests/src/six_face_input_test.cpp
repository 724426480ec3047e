#include "src/six_face_input.h"

#include "src/texel_direction.h"
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using test_support::TempDir;
using test_support::WriteConstantSky;

struct RotateCase {
  const char* name;
  // One positive turn is clockwise with the first row on top: AB / CD becomes CA / DB. Counts are
  // taken modulo 4, negative ones too, so -5 acts as 3 and 6 as 2.
  int quarterTurns;
  int edge;
  std::string before;  // one char per texel, rows one after the other
  std::string after;
};

void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }

class RotateTest : public testing::TestWithParam<RotateCase> {};

TEST_P(RotateTest, TurnsTheFace) {
  const RotateCase& c = GetParam();
  std::vector<char> face(c.before.begin(), c.before.end());
  // One char is one texel with one channel here, so the resulting string shows directly where each
  // texel went.
  Rotate<char, 1>(face, c.edge, c.quarterTurns);
  EXPECT_EQ(std::string(face.begin(), face.end()), c.after);
}

// The 2 x 2 face "AB" / "CD" as each face turns it, then larger faces and other turn counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotateTest,
    testing::Values(RotateCase{"XPosOneTurn", 1, 2, "ABCD", "CADB"},
                    RotateCase{"XNegMinusOneTurn", -1, 2, "ABCD", "BDAC"},
                    RotateCase{"YPosUnchanged", 0, 2, "ABCD", "ABCD"},
                    RotateCase{"YNegHalfTurn", 2, 2, "ABCD", "DCBA"},
                    RotateCase{"ThreeByThreeOneTurn", 1, 3, "ABCDEFGHI", "GDAHEBIFC"},
                    RotateCase{"ThreeByThreeThreeTurns", 3, 3, "ABCDEFGHI", "CFIBEHADG"},
                    RotateCase{"ThreeByThreeHalfTurn", 2, 3, "ABCDEFGHI", "IHGFEDCBA"},
                    RotateCase{"MinusFiveIsThree", -5, 2, "ABCD", "BDAC"},
                    RotateCase{"SixIsTwo", 6, 2, "ABCD", "DCBA"},
                    RotateCase{"FourIsNone", 4, 2, "ABCD", "ABCD"},
                    RotateCase{"SingleTexel", 1, 1, "A", "A"}),
    [](const testing::TestParamInfo<RotateCase>& info) { return std::string(info.param.name); });

TEST(RotateTest, MovesAllChannelsOfATexelTogether) {
  // The tens digit is the texel and the units digit the channel. One turn puts the texels in the
  // order 2, 0, 3, 1, and the four channels of each must stay together and in order.
  std::vector<float> face = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
  Rotate<float, 4>(face, 2, 1);
  EXPECT_EQ(face, (std::vector<float>{20, 21, 22, 23, 0, 1, 2, 3, 30, 31, 32, 33, 10, 11, 12, 13}));
}

// Colours that survive the RGBE round trip exactly.
test_support::Rgb FaceColor(int face) { return {static_cast<float>(face + 1), 0.5f, 0.25f}; }

TEST(GetCubeImageDataTest, EachFileBecomesItsFaceWithAlphaOne) {
  const TempDir tmp;
  std::vector<std::string> files;
  for (int face = 0; face < 6; ++face) {
    files.push_back(std::string("face") + kFaceNames[face] + ".hdr");
    WriteConstantSky(tmp.dir() + files.back(), 3, 3, FaceColor(face));
  }
  CubeImageData data;
  testing::internal::CaptureStdout();
  // Each face has a single colour, so the turns cannot be seen here; this test is about which file
  // lands in which face.
  GetCubeImageData(tmp.dir(), files, std::vector<bool>(6, false), data);
  const std::vector<std::string> lines = test_support::Lines(testing::internal::GetCapturedStdout());

  EXPECT_EQ(data.edgeLen, 3);
  ASSERT_EQ(lines.size(), 12u);
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(lines[2 * face], "num channels 3");
    EXPECT_EQ(lines[2 * face + 1], tmp.dir() + files[face] + ", 3 x 3");
    const test_support::Rgb c = FaceColor(face);
    // The files hold three channels but the faces hold four, so a 3 x 3 face has 36 floats, with
    // alpha filled in as 1.
    ASSERT_EQ(data.faces[face].size(), 3u * 3u * 4u);
    for (std::size_t i = 0; i < data.faces[face].size(); i += 4) {
      EXPECT_THAT(std::vector<float>(data.faces[face].begin() + i, data.faces[face].begin() + i + 4),
                  testing::ElementsAre(c[0], c[1], c[2], 1.0f))
          << "face " << face << " texel " << i / 4;
    }
  }
}

// Face f is the 2 x 2 image whose texel (x, y) has red 1 + x + 2y; what the
// rotations do to it shows in the red channel.
TEST(GetCubeImageDataTest, TurnsAndFlipsTheFacesRowsAsLoaded) {
  const TempDir tmp;
  // All six entries name the same file, so any difference between the faces comes from the turn
  // each position gets.
  const std::vector<std::string> files(6, "gradient.hdr");
  test_support::WriteSky(tmp.dir() + files[0], 2, 2, [](int x, int y) {
    return test_support::Rgb{static_cast<float>(1 + x + 2 * y), 0.0f, 0.0f};
  });

  auto reds = [](const FaceTexels& face) {
    std::vector<float> r;
    for (std::size_t i = 0; i < face.size(); i += 4) r.push_back(face[i]);
    return r;
  };
  // A B / C D is 1 2 / 3 4.
  const std::vector<std::vector<float>> expected = {
      {3, 1, 4, 2}, {2, 4, 1, 3}, {1, 2, 3, 4}, {4, 3, 2, 1}, {3, 1, 4, 2}, {3, 1, 4, 2}};
  CubeImageData data;
  GetCubeImageData(tmp.dir(), files, std::vector<bool>(6, false), data);
  // Both z faces turn like x_pos, once clockwise: 1 2 / 3 4 becomes 3 1 / 4 2. x_neg turns once
  // the other way, y_pos stays and y_neg makes a half turn.
  for (int face = 0; face < 6; ++face) EXPECT_EQ(reds(data.faces[face]), expected[face]) << kFaceNames[face];

  // A flip comes before the turn: y_pos (no turn) shows the flipped rows, x_pos C D / A B turned.
  std::vector<bool> flips(6, false);
  flips[0] = flips[2] = true;
  CubeImageData flipped;
  GetCubeImageData(tmp.dir(), files, flips, flipped);
  EXPECT_EQ(reds(flipped.faces[2]), (std::vector<float>{3, 4, 1, 2}));
  // Flipping gives 3 4 / 1 2, and the clockwise turn then gives 1 3 / 2 4. Turning first and
  // flipping after would give 4 2 / 3 1.
  EXPECT_EQ(reds(flipped.faces[0]), (std::vector<float>{1, 3, 2, 4}));
  // The flags apply per face: x_neg, whose flag is false, must match the unflipped load.
  EXPECT_EQ(reds(flipped.faces[1]), expected[1]);
}

TEST(GetCubeImageDataTest, SingleTexelFacesSetEdgeOne) {
  const TempDir tmp;
  const std::vector<std::string> files(6, "one.hdr");
  WriteConstantSky(tmp.dir() + files[0], 1, 1, {2.0f, 1.0f, 0.5f});
  CubeImageData data;
  GetCubeImageData(tmp.dir(), files, std::vector<bool>(6, false), data);
  EXPECT_EQ(data.edgeLen, 1);
  for (const auto& face : data.faces) EXPECT_EQ(face, (FaceTexels{2.0f, 1.0f, 0.5f, 1.0f}));
}

// Where the top and the right of each face's picture point in each
// orientation, as the help text states it: a 3 x 3 picture goes through
// GetCubeImageData, and the directions of the texels where its top-centre and
// right-centre texels land say it.
struct OrientationCase {
  const char* name;
  FaceOrientation orientation;
  int face;
  const char* top;  // axis the picture's top edge points to, "+Z" and so on
  const char* right;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class FaceOrientationTest : public testing::TestWithParam<OrientationCase> {};

// The axis other than the face's own that a direction leans to most.
std::string EdgeAxis(int face, const CVec3f& d) {
  const float c[3] = {d.x, d.y, d.z};
  int best = -1;
  for (int i = 0; i < 3; ++i) {
    if (i != face / 2 && (best < 0 || std::fabs(c[i]) > std::fabs(c[best]))) best = i;
  }
  return std::string(c[best] > 0 ? "+" : "-") + "XYZ"[best];
}

TEST_P(FaceOrientationTest, PicturesTopAndRightPointAsDocumented) {
  const OrientationCase& c = GetParam();
  const TempDir tmp;
  // Red numbers the picture's texels row by row from its top: 2 is the
  // top-centre texel, 6 the right-centre one. Loaded row y is picture row 2 - y.
  test_support::WriteSky(tmp.dir() + "face.hdr", 3, 3, [](int x, int y) {
    return test_support::Rgb{static_cast<float>((2 - y) * 3 + x + 1), 0.0f, 0.0f};
  });
  const FaceLayout layout = FaceLayoutOf(c.orientation);
  CubeImageData data;
  testing::internal::CaptureStdout();
  GetCubeImageData(tmp.dir(), std::vector<std::string>(6, "face.hdr"), layout.flips, data, layout.quarterTurns);
  testing::internal::GetCapturedStdout();

  auto landing = [&](float red) {
    const FaceTexels& face = data.faces[c.face];
    for (int i = 0; i < 9; ++i) {
      if (face[i * 4] == red) return EdgeAxis(c.face, GetTexelDirection(c.face, i % 3, i / 3, 3));
    }
    return std::string("nowhere");
  };
  EXPECT_EQ(landing(2.0f), c.top);
  EXPECT_EQ(landing(6.0f), c.right);
}

constexpr FaceOrientation kNative = FaceOrientation::kNative;
constexpr FaceOrientation kDds = FaceOrientation::kDds;

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceOrientationTest,
    testing::Values(OrientationCase{"NativeXPos", kNative, 0, "+Z", "-Y"},
                    OrientationCase{"NativeXNeg", kNative, 1, "+Z", "+Y"},
                    OrientationCase{"NativeYPos", kNative, 2, "+Z", "+X"},
                    OrientationCase{"NativeYNeg", kNative, 3, "+Z", "-X"},
                    OrientationCase{"NativeZPos", kNative, 4, "-X", "-Y"},
                    OrientationCase{"NativeZNeg", kNative, 5, "+X", "-Y"},
                    OrientationCase{"DdsXPos", kDds, 0, "+Y", "-Z"},
                    OrientationCase{"DdsXNeg", kDds, 1, "+Y", "+Z"},
                    OrientationCase{"DdsYPos", kDds, 2, "-Z", "+X"},
                    OrientationCase{"DdsYNeg", kDds, 3, "+Z", "+X"},
                    OrientationCase{"DdsZPos", kDds, 4, "+Y", "+X"},
                    OrientationCase{"DdsZNeg", kDds, 5, "+Y", "-X"}),
    [](const testing::TestParamInfo<OrientationCase>& info) { return std::string(info.param.name); });

struct BadFaceCase {
  const char* name;
  int firstEdge;
  int secondWidth, secondHeight;
  // The text of the failing condition as it stands in the source, so rewording that check also
  // means changing it here.
  const char* check;
};

void PrintTo(const BadFaceCase& c, std::ostream* os) { *os << c.name; }

class GetCubeImageDataFailureTest : public testing::TestWithParam<BadFaceCase> {};

TEST_P(GetCubeImageDataFailureTest, FailsTheCheckAfterTheChannelLine) {
  const BadFaceCase& c = GetParam();
  const TempDir tmp;
  WriteConstantSky(tmp.dir() + "first.hdr", c.firstEdge, c.firstEdge, {1, 1, 1});
  WriteConstantSky(tmp.dir() + "second.hdr", c.secondWidth, c.secondHeight, {1, 1, 1});
  // The bad file comes second because the first face sets the edge length that the others are
  // compared with.
  const std::vector<std::string> files = {"first.hdr", "second.hdr", "first.hdr",
                                          "first.hdr", "first.hdr",  "first.hdr"};
  CubeImageData data;
  testing::internal::CaptureStdout();
  EXPECT_THROW(GetCubeImageData(tmp.dir(), files, std::vector<bool>(6, false), data), AssertException);
  const std::vector<std::string> lines = test_support::Lines(testing::internal::GetCapturedStdout());

  // Two lines come from the good first file, then the channel line of the second and the
  // assertion. The second file's size line is missing because the check fails before it is
  // printed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "num channels 3");
  EXPECT_THAT(lines[3], testing::HasSubstr(std::string("Assertion `") + c.check + "' failed."));
  EXPECT_FALSE(data.faces[0].empty());  // the faces before stay
}

// Each case trips one check alone: 4 x 2 has the right width but is not square, while 4 x 4 is
// square but differs from the first edge of 2.
INSTANTIATE_TEST_SUITE_P(Cases, GetCubeImageDataFailureTest,
                         testing::Values(BadFaceCase{"NotSquare", 4, 4, 2, "h == w"},
                                         BadFaceCase{"OtherEdge", 2, 4, 4, "w == data.edgeLen"}),
                         [](const testing::TestParamInfo<BadFaceCase>& info) { return std::string(info.param.name); });

}  // namespace
