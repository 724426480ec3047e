// Six faces cut from the tool's own skybox.dds, given back with
// faceOrientation dds, make that sky box again.
#include "src/cube_image_data.h"

#include "cube_files.h"
#include "test_support.h"

#include <nvtt/dds_reader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test_support::Lines;
using test_support::RunTool;
using test_support::TempDir;
using test_support::ToolRun;

namespace fs = std::filesystem;

constexpr int kEdge = 8;

// Runs the tool on the six faces dir/sky_<face>.hdr; returns its "sun dir" line.
std::string Convert(const fs::path& cwd, const std::string& dir, const std::string& orientation) {
  std::vector<std::string> args = {"envSize", "128", "skySize", std::to_string(kEdge), "debugFaces", "0",
                                   "faceOrientation", orientation};
  for (const char* face : kFaceNames) args.push_back(dir + "/sky_" + face + ".hdr");
  const ToolRun run = RunTool(args, cwd);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const std::string& line : Lines(run.out)) {
    if (line.rfind("  sun dir: ", 0) == 0) return line;
  }
  return "no sun dir line";
}

std::vector<cube_files::Level> TopLevels(const fs::path& file) {
  nvtt::DdsFile dds;
  EXPECT_TRUE(dds.open(file.u8string().c_str())) << file;
  std::vector<cube_files::Level> faces(6);
  for (int f = 0; f < 6; ++f) EXPECT_TRUE(cube_files::DecodeLevel(dds, f, 0, faces[f])) << file << " face " << f;
  return faces;
}

TEST(FaceOrientationRunTest, FacesOfTheSkyboxGivenBackAsDdsMakeTheSameCube) {
  const TempDir cwd;
  // No texel of a face looks like another after a flip, a turn or a swap of faces;
  // along each block the colours stay on one line, which BC6H keeps well.
  fs::create_directories(cwd.path() / "native");
  for (int f = 0; f < 6; ++f) {
    test_support::WriteSky((cwd.path() / "native" / (std::string("sky_") + kFaceNames[f] + ".hdr")).u8string(), kEdge,
                           kEdge, [f](int x, int y) {
                             const float v = (1.0f + x + 3.0f * y) * (1.0f + f);
                             return test_support::Rgb{v, v * (0.5f + 0.1f * f), v * 0.25f};
                           });
  }
  const std::string nativeSun = Convert(cwd.path(), "native", "native");
  const std::vector<cube_files::Level> first = TopLevels(cwd.path() / "native/skybox.dds");

  // Each face saved the usual way: the DDS's row 0 is the picture's top, the
  // file's first scanline (the loaded texture's last row).
  fs::create_directories(cwd.path() / "dds");
  for (int f = 0; f < 6; ++f) {
    const cube_files::Level& face = first[f];
    ASSERT_EQ(face.width, static_cast<uint32_t>(kEdge));
    test_support::WriteSky((cwd.path() / "dds" / (std::string("sky_") + kFaceNames[f] + ".hdr")).u8string(), kEdge,
                           kEdge, [&face](int x, int y) {
                             const float* t = face.texel(x, kEdge - 1 - y);
                             return test_support::Rgb{t[0], t[1], t[2]};
                           });
  }
  const std::string ddsSun = Convert(cwd.path(), "dds", "dds");
  const std::vector<cube_files::Level> second = TopLevels(cwd.path() / "dds/skybox.dds");

  // Two BC6H encodings and an RGBE one between them move a texel by up to 8 per
  // cent here; a face flipped, turned or swapped moves most texels by far more.
  for (int f = 0; f < 6; ++f) {
    ASSERT_EQ(second[f].width, first[f].width);
    for (uint32_t y = 0; y < first[f].height; ++y) {
      for (uint32_t x = 0; x < first[f].width; ++x) {
        for (int k = 0; k < 3; ++k) {
          const float a = first[f].texel(x, y)[k], b = second[f].texel(x, y)[k];
          EXPECT_NEAR(b, a, 0.12f * a + 0.05f) << kFaceNames[f] << " texel " << x << ", " << y << " channel " << k;
        }
      }
    }
  }
  EXPECT_EQ(ddsSun, nativeSun);
}

}  // namespace
