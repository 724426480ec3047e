/*
 * Runs the DDS writers on small synthetic cubes and surfaces, then opens the files again and
 * checks header, levels, texels and printed lines. The skybox and debug writers hand their files
 * to an OutputSet, which the tests commit before they look at the results; the base radiance
 * writer takes no such set. Standard output is captured around the calls because the exact lines
 * are part of what is checked. Failure and leftovers are covered too, by listing the directory
 * afterwards.
 */
#include "src/dds_output.h"

#include "src/command_line.h"
#include "src/six_face_input.h"
#include "src/skybox_levels.h"
#include "test_support.h"

#include <nvtt/dds_reader.h>

#include <boost/exception/get_error_info.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using test_support::TempDir;

constexpr uint32_t kCubeAllFaces = 0xFE00;  // DDSCAPS2_CUBEMAP and its six face flags
constexpr uint32_t kFourCcRgba32f = 116;    // D3DFMT_A32B32G32R32F
constexpr uint32_t kDxgiRgba16f = 10;       // DXGI_FORMAT_R16G16B16A16_FLOAT
constexpr uint32_t kDxgiBc6hUf16 = 95;      // DXGI_FORMAT_BC6H_UF16

// Halving rounds down, so edge 3 gives 3, 1 and thus two levels, and edge 16 gives five. The edge
// must be at least 1.
int FullChain(int edge) {
  int levels = 1;
  while (edge > 1) {
    edge /= 2;
    ++levels;
  }
  return levels;
}

// Face f is constant, (f + 1, f / 8, 1 / (f + 1), 1), with a marked first texel.
CubeImageData MakeCube(int edge) {
  CubeImageData data;
  data.edgeLen = edge;
  for (int f = 0; f < 6; ++f) {
    for (int i = 0; i < edge * edge; ++i) {
      // Texels are appended as interleaved RGBA, which relies on the faces starting empty.
      data.faces[f].insert(data.faces[f].end(), {f + 1.0f, f / 8.0f, 1.0f / (f + 1), 1.0f});
    }
    // Changes only the red of texel 0. Without the mark a flipped or shifted face would look the
    // same as a correct one.
    data.faces[f][0] = 100.0f + f;
  }
  return data;
}

nvtt::DdsFile Open(const std::string& path) {
  nvtt::DdsFile file;
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(file.open(path.c_str())) << path;
  return file;
}

// The input cube has faces of length edge, and size is the upper limit for the output. The
// expected top level is the smaller of the two: a cube is reduced to the limit but never enlarged.
struct SkyboxCase {
  const char* name;
  int edge;
  int size;
  int expectedTop;
  int expectedLevels;
};

// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo(const SkyboxCase& c, std::ostream* os) { *os << c.name; }

class GenerateCubeMapSkyboxTest : public testing::TestWithParam<SkyboxCase> {};

TEST_P(GenerateCubeMapSkyboxTest, WritesACubeNoLargerThanTheSize) {
  const SkyboxCase& c = GetParam();
  const TempDir tmp;
  testing::internal::CaptureStdout();
  OutputSet outputs;
  GenerateCubeMapSkybox(MakeCube(c.edge), tmp.dir(), c.size, 7, false, outputs);
  outputs.Commit();
  // Read after Commit, so the two lines cover the writing and the commit together.
  const std::vector<std::string> lines = test_support::Lines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 2u);
  std::string label;
  EXPECT_TRUE(test_support::IsTimerLine(lines[0], label)) << lines[0];
  EXPECT_EQ(label, "process");
  // The directory string already ends in a separator, so the file name is appended directly.
  EXPECT_EQ(lines[1], "wrote " + tmp.dir() + "skybox.dds");

  const nvtt::DdsFile file = Open(tmp.dir() + "skybox.dds");
  const nvtt::DdsHeaderInfo& h = file.header();
  EXPECT_EQ(h.width, static_cast<uint32_t>(c.expectedTop));
  EXPECT_EQ(h.height, static_cast<uint32_t>(c.expectedTop));
  // The header count is the full chain of the written top level, capped at the 7 asked for: top
  // level 256 has 9 levels and keeps 7.
  EXPECT_EQ(h.mipMapCount, static_cast<uint32_t>(std::min(7, FullChain(c.expectedTop))));
  // What the report says the file gets.
  EXPECT_EQ(file.levelCount(), static_cast<uint32_t>(c.expectedLevels));
  // SkyboxLevels predicts the count from the numbers alone, so it has to agree with the file. For
  // edge 16 and size 8 both must give 4: levels 8, 4, 2, 1.
  EXPECT_EQ(SkyboxLevels(c.edge, c.size, 7), c.expectedLevels);
  // Compared with the whole mask, since a cube with only some of its faces would also give a
  // nonzero result.
  EXPECT_EQ(h.caps2 & kCubeAllFaces, kCubeAllFaces);
  EXPECT_TRUE(h.hasDx10);
  EXPECT_EQ(h.dxgiFormat, kDxgiRgba16f);
}

// Sizes that are no power of two are kept, not rounded: size 3 gives levels 3 and 1. 64 is the
// largest power of two whose full chain fits into 7 levels.
INSTANTIATE_TEST_SUITE_P(Cases, GenerateCubeMapSkyboxTest,
                         testing::Values(SkyboxCase{"SizeAboveEdge", 16, 2048, 16, 5},
                                         SkyboxCase{"SizeIsEdge", 16, 16, 16, 5}, SkyboxCase{"HalfSize", 16, 8, 8, 4},
                                         SkyboxCase{"ManyLevelsCapped", 256, 256, 256, 7},
                                         SkyboxCase{"SingleTexel", 1, 2048, 1, 1}, SkyboxCase{"SizeOne", 4, 1, 1, 1},
                                         SkyboxCase{"SizeTwo", 4, 2, 2, 2}, SkyboxCase{"SizeThree", 4, 3, 3, 2},
                                         SkyboxCase{"SixtyFourIsSeven", 64, 64, 64, 7},
                                         SkyboxCase{"ThreeTexelFaces", 3, 2048, 3, 2}),
                         [](const testing::TestParamInfo<SkyboxCase>& info) { return std::string(info.param.name); });

TEST(GenerateCubeMapSkyboxTest, CompressesToBc6) {
  const TempDir tmp;
  testing::internal::CaptureStdout();
  OutputSet outputs;
  GenerateCubeMapSkybox(MakeCube(32), tmp.dir(), 16, 7, true, outputs);
  outputs.Commit();
  testing::internal::GetCapturedStdout();
  const nvtt::DdsFile file = Open(tmp.dir() + "skybox.dds");
  EXPECT_EQ(file.header().width, 16u);
  // Levels 16, 8, 4, 2, 1: the chain runs down to 1 even though BC6H stores blocks of 4 * 4
  // texels.
  EXPECT_EQ(file.header().mipMapCount, 5u);
  EXPECT_EQ(file.header().caps2 & kCubeAllFaces, kCubeAllFaces);
  EXPECT_EQ(file.header().dxgiFormat, kDxgiBc6hUf16);
}

// Reads level 0 of every face of an uncompressed float RGBA cube.
std::vector<std::vector<float>> ReadTopLevels(const nvtt::DdsFile& file) {
  const nvtt::DdsHeaderInfo& h = file.header();
  // Bytes of one face with all its levels, which is the distance from one face to the next. For
  // edge 64 and 7 levels it is 5461 texels * 16 = 87376. The header must give at least one level:
  // with 0 the sum stays 0 and all faces would be read from the same place.
  uint64_t faceBytes = 0;
  for (uint32_t level = 0; level < h.mipMapCount; ++level) {
    const uint64_t edge = std::max<uint64_t>(1, h.width >> level);
    faceBytes += edge * edge * 16;
  }
  // An exact file size confirms 16 bytes a texel and a layout without padding, on which the
  // offsets below depend.
  EXPECT_EQ(h.fileSize, h.dataOffset + 6 * faceBytes);
  std::vector<std::vector<float>> faces(6, std::vector<float>(static_cast<std::size_t>(h.width) * h.width * 4));
  for (int f = 0; f < 6; ++f) {
    // The size is in bytes, hence 4 for each float.
    EXPECT_TRUE(file.readAt(h.dataOffset + f * faceBytes, faces[f].data(), faces[f].size() * 4));
  }
  return faces;
}

TEST(GenerateBaseRadianceTest, WritesTheFullEdgeAsFloatCube) {
  const TempDir tmp;
  const CubeImageData cube = MakeCube(64);
  const std::string path = tmp.dir() + "tmp_skybox.dds";
  testing::internal::CaptureStdout();
  // No size limit is passed, so the top level must keep the cube's full edge of 64.
  GenerateBaseRadiance(cube, path, 7);
  const std::vector<std::string> lines = test_support::Lines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), 2u);
  std::string label;
  EXPECT_TRUE(test_support::IsTimerLine(lines[0], label)) << lines[0];
  EXPECT_EQ(label, "process");
  EXPECT_EQ(lines[1], "wrote " + path);

  const nvtt::DdsFile file = Open(path);
  const nvtt::DdsHeaderInfo& h = file.header();
  EXPECT_EQ(h.width, 64u);
  EXPECT_EQ(h.height, 64u);
  EXPECT_EQ(h.mipMapCount, 7u);
  EXPECT_EQ(h.caps2 & kCubeAllFaces, kCubeAllFaces);
  // The format is given by a FourCC in the plain header, unlike the skybox files with their DX10
  // header.
  EXPECT_FALSE(h.hasDx10);
  EXPECT_EQ(h.fourCC, kFourCcRgba32f);
  const std::vector<std::vector<float>> faces = ReadTopLevels(file);
  // Exact equality: level 0 has to hold the input floats unchanged, marked first texels included.
  for (int f = 0; f < 6; ++f) EXPECT_EQ(faces[f], std::vector<float>(cube.faces[f].begin(), cube.faces[f].end())) << kFaceNames[f];
}

// Six constant sky files given in shuffled order by name land on their faces.
TEST(GenerateBaseRadianceTest, SixFaceSkyLandsOnItsFaces) {
  const TempDir tmp;
  const std::vector<std::string> names = {"sky_z_neg.hdr", "sky_y_pos.hdr", "sky_x_neg.hdr",
                                          "sky_z_pos.hdr", "sky_x_pos.hdr", "sky_y_neg.hdr"};
  for (const std::string& name : names) {
    // The index of the face word found in the name is the face number, so the test's expectation
    // does not depend on the order of the list. Each name contains one of the words.
    const auto face = std::find_if(kFaceNames.begin(), kFaceNames.end(),
                                   [&name](const char* word) { return name.find(word) != std::string::npos; });
    const float f = static_cast<float>(face - kFaceNames.begin());
    // Red identifies the face. The values survive the .hdr format, which shares one exponent among
    // 8-bit mantissas: next to red 6 the step is 1/32, so 6, 0.5 and 0.25 are 192, 16 and 8 steps.
    test_support::WriteConstantSky(tmp.dir() + name, 4, 4, {f + 1.0f, 0.5f, 0.25f});
  }
  std::vector<std::string> ordered;
  std::string missing;
  // ASSERT, as the loading below needs the ordered names.
  ASSERT_TRUE(OrderSixFaces(names, ordered, missing));
  CubeImageData cube;
  testing::internal::CaptureStdout();
  GetCubeImageData(tmp.dir(), ordered, std::vector<bool>(6, false), cube);
  GenerateBaseRadiance(cube, tmp.dir() + "tmp_skybox.dds", 7);
  testing::internal::GetCapturedStdout();

  const std::vector<std::vector<float>> faces = ReadTopLevels(Open(tmp.dir() + "tmp_skybox.dds"));
  for (int f = 0; f < 6; ++f) {
    // Four floats make a texel. The sky has three channels, so the alpha of 1 is added on the way.
    // As every file is constant, this shows which face a file lands on, not how it is turned.
    for (std::size_t i = 0; i < faces[f].size(); i += 4) {
      ASSERT_THAT(std::vector<float>(faces[f].begin() + i, faces[f].begin() + i + 4),
                  testing::ElementsAre(f + 1.0f, 0.5f, 0.25f, 1.0f))
          << kFaceNames[f];
    }
  }
}

nvtt2::Surface MakeSurface(int w, int h) {
  nvtt2::Surface surface;
  EXPECT_TRUE(surface.setImage(w, h, 1));
  // The channels get 0.5, 1, 1.5 and 2.
  for (int c = 0; c < 4; ++c) std::fill(surface.channel(c), surface.channel(c) + w * h, 0.5f * (c + 1));
  return surface;
}

TEST(DebugOutputTest, CreatesTheDirectoryWithItsParentsOnce) {
  const TempDir tmp;
  // None of the three nested directories exists yet. The first call has to create them all, and
  // the second has to accept that they are there.
  const std::string dir = tmp.dir() + "out/debug/sun/";
  testing::internal::CaptureStdout();
  OutputSet outputs;
  DebugOutput(dir, "radiance_x_pos_face_0_mm_0.dds", MakeSurface(8, 8), outputs);
  DebugOutput(dir, "radiance_x_pos_face_0_mm_1.dds", MakeSurface(4, 4), outputs);
  outputs.Commit();
  const std::vector<std::string> lines = test_support::Lines(testing::internal::GetCapturedStdout());
  // Debug files print no timer line, and their lines come in the order of the calls.
  EXPECT_THAT(lines, testing::ElementsAre("DEBUG: wrote " + dir + "radiance_x_pos_face_0_mm_0.dds",
                                          "DEBUG: wrote " + dir + "radiance_x_pos_face_0_mm_1.dds"));

  for (const auto& [name, edge] : {std::pair<const char*, uint32_t>{"radiance_x_pos_face_0_mm_0.dds", 8},
                                   std::pair<const char*, uint32_t>{"radiance_x_pos_face_0_mm_1.dds", 4}}) {
    const nvtt::DdsFile file = Open(dir + name);
    EXPECT_EQ(file.header().width, edge);
    EXPECT_EQ(file.header().height, edge);
    // Counts 0 and 1 both describe a file with a single level.
    EXPECT_LE(file.header().mipMapCount, 1u);
    EXPECT_EQ(file.header().caps2 & kCubeAllFaces, 0u);
    EXPECT_EQ(file.header().dxgiFormat, kDxgiBc6hUf16);
  }
}

TEST(DebugOutputTest, LeavesAnExistingDirectoryAsItIs) {
  const TempDir tmp;
  const std::filesystem::path dir = tmp.path() / "debug" / "shadow";
  std::filesystem::create_directories(dir);
  test_support::WriteConstantSky((dir / "keep.hdr").u8string(), 1, 1, {1, 1, 1});
  // Set back by 1000 seconds, so that rewriting the file would change its time visibly even with a
  // coarse clock.
  const std::filesystem::file_time_type old =
      std::filesystem::last_write_time(dir / "keep.hdr") - std::chrono::seconds(1000);
  std::filesystem::last_write_time(dir / "keep.hdr", old);

  testing::internal::CaptureStdout();
  OutputSet outputs;
  // DebugOutput joins directory and name as they are, and a path turned into a string has no
  // separator at its end.
  DebugOutput(dir.u8string() + "/", "face.dds", MakeSurface(4, 4), outputs);
  outputs.Commit();
  testing::internal::GetCapturedStdout();

  EXPECT_EQ(std::filesystem::last_write_time(dir / "keep.hdr"), old);
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) entries.push_back(entry.path().filename().u8string());
  // Directory entries come in no fixed order. The exact set also shows that no temporary file
  // stays behind.
  EXPECT_THAT(entries, testing::UnorderedElementsAre("keep.hdr", "face.dds"));
}

// Found before anything is written: no library call, no temporary left.
TEST(DebugOutputTest, DirectoryInThePlaceOfTheFileFailsNamingIt) {
  const TempDir tmp;
  // A directory takes the very name the output needs.
  std::filesystem::create_directories(tmp.path() / "face.dds");
  testing::internal::CaptureStdout();
  try {
    // Declared inside the try block so that it is destroyed before the directory is listed below.
    OutputSet outputs;
    DebugOutput(tmp.dir(), "face.dds", MakeSurface(4, 4), outputs);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // The message is attached to the exception as a tagged value, so it is fetched with
    // get_error_info.
    EXPECT_EQ(*boost::get_error_info<error_infos::ErrorMessage>(e), "cannot write " + tmp.dir() + "face.dds: Is a directory");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) entries.push_back(entry.path().filename().u8string());
  EXPECT_THAT(entries, testing::ElementsAre("face.dds"));
}

TEST(GenerateSkyboxTest, WritesOneFileForEachFace) {
  const TempDir tmp;
  testing::internal::CaptureStdout();
  OutputSet outputs;
  GenerateSkybox(MakeCube(16), tmp.dir(), 8, 7, false, outputs);
  outputs.Commit();
  const std::vector<std::string> lines = test_support::Lines(testing::internal::GetCapturedStdout());
  // Each face prints a timer line and then its path, so the paths stand at the odd indices 1, 3,
  // up to 11.
  ASSERT_EQ(lines.size(), 12u);
  for (int f = 0; f < 6; ++f) {
    const std::string path = tmp.dir() + "skybox_" + kFaceNames[f] + ".dds";
    EXPECT_EQ(lines[2 * f + 1], "wrote " + path);
    const nvtt::DdsFile file = Open(path);
    EXPECT_EQ(file.header().width, 8u);
    EXPECT_EQ(file.header().mipMapCount, 4u);
    // Each file is a plain 2D texture with its own chain 8, 4, 2, 1, so no cube flag may be set.
    EXPECT_EQ(file.header().caps2 & kCubeAllFaces, 0u);
  }
}

}  // namespace
