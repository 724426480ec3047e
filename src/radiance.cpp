#include "src/radiance.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/Clock.h"
#include "src/cube_image_data.h"
#include "src/cubemap/cosine_power_filter.h"
#include "src/dds_output.h"
#include "src/sun_estimate.h"

#include <nvtt/dds_reader.h>
#include <nvtt/nvtt.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <memory>

namespace {

// Level 0 edge of a DDS file from its header alone (the temporary cube is
// hundreds of megabytes); 0 when the file cannot be read.
int LevelZeroEdge(const std::string& file) {
  nvtt::DdsFile dds;
  if (!dds.open(file.c_str())) return 0;
  return static_cast<int>(dds.header().width);
}

}  // namespace

void ClampCubeFaces(float clampMax, nvtt2::CubeSurface& cube) {
  if (0.0f > clampMax) return;
  for (int channel = 0; channel < 3; ++channel) cube.clamp(channel, 0.0f, clampMax);
}

std::string DebugFaceName(int face, int level) {
  return std::string("radiance_") + kFaceNames[face] + "_face_" + std::to_string(face) + "_mm_" +
         std::to_string(level) + ".dds";
}

float GenerateRadiance(std::string debugDir, const std::string& inFile, const std::string& outFile, int size,
                       bool compress, float clampMax, OutputSet& outputs, RadianceTwin* twin) {
  const StagedFile& staged = outputs.Stage(outFile);
  ErrorHandler handler;
  nvtt::OutputOptions output;
  SetDds10Output(output, staged.TempPath(), handler);
  nvtt::CompressionOptions compression;
  SetSkyboxCompression(compression, compress);
  const nvtt::Compressor compressor;

  const int e = LevelZeroEdge(inFile);
  if (e == 0) std::cout << "failed to load " << inFile << std::endl;

  // The smallest level of at least `size`: exactly `size` when the base edge
  // is `size` times a power of two.
  int sourceLevel = 0;
  int sourceEdge = e;
  while (sourceEdge / 2 >= size) {
    sourceEdge /= 2;
    ++sourceLevel;
  }
  std::cout << "input size " << size << " (mipmap level " << sourceLevel << ")" << std::endl;

  errno = 0;
  bool ok = compressor.outputHeader(nvtt::TextureType_Cube, size, size, 1, 1, kRadianceLevels, false, compression, output);
  CheckWritten(ok, outFile, handler);

  // The twin's levels were made by the call that filtered its source.
  const bool handedOver = twin && twin->filtered;
  LIB_ASSERT(!handedOver || twin->clampMax == clampMax);
  nvtt2::CubeSurface env, twinEnv;
  bool envLoaded = handedOver;
  if (!handedOver) {
    envLoaded = env.load(inFile.c_str(), sourceLevel);
    if (!envLoaded) std::cout << "failed to load " << inFile << std::endl;
    ClampCubeFaces(clampMax, env);
    if (twin && envLoaded) {
      // The same level clamped for the twin; the clamp detaches the copy's body.
      twinEnv = env;
      ClampCubeFaces(twin->clampMax, twinEnv);
    }
  }
  const bool filterTwin = twin && !handedOver && envLoaded;
  std::unique_ptr<nvtt2::CosinePowerFilterPair> pair;
  if (filterTwin) pair.reset(new nvtt2::CosinePowerFilterPair(env, twinEnv));

  std::array<nvtt2::CubeSurface, kRadianceLevels> levels;
  float result = 0.0f;
  int s = size;
  for (int i = 0; i < kRadianceLevels; ++i, s /= 2) {
    const float p = nvtt2::radianceCosinePower(i);
    const float a = acosf(powf(0.001f, 1.0f / p));
    std::cout << std::endl
              << "filter mipmap " << i << " of size " << s << " width cosine power " << p << " and angle " << a
              << std::endl;
    ok = true;
    {
      CClock clock("  cosinePowerFilter");
      if (handedOver) {
        std::swap(levels[i], twin->levels[i]);
      } else if (i > 0 || (envLoaded && sourceEdge != size)) {
        if (filterTwin) {
          const std::array<nvtt2::CubeSurface, 2> both =
              pair->filter(static_cast<unsigned>(s), p, nvtt2::EdgeFixup_None);
          levels[i] = both[0];
          twin->levels[i] = both[1];
        } else {
          levels[i] = env.cosinePowerFilter(static_cast<unsigned>(s), p, nvtt2::EdgeFixup_None);
        }
      } else if (envLoaded) {
        // The source level itself, loaded and clamped above.
        levels[i] = env;
        if (filterTwin) twin->levels[i] = twinEnv;
      } else {
        // A failed load of the source level, which ends the run here.
        ok = levels[i].load(inFile.c_str(), sourceLevel);
        if (ok) ClampCubeFaces(clampMax, levels[i]);
      }
    }
    LIB_ASSERT(ok);  // after the clock, so that a failure is the last line printed

    const nvtt2::Surface& zPos = static_cast<const nvtt2::CubeSurface&>(levels[i]).face(4);
    const float r = zPos.average(0, -1, 1.0f);
    const float g = zPos.average(1, -1, 1.0f);
    const float b = zPos.average(2, -1, 1.0f);
    const float lum = Luminance(r, g, b);
    std::cout << "  face z-pos: avg. lum. " << lum << " (" << r << ", " << g << ", " << b << ")" << std::endl;
    if (i == kRadianceLevels - 1) result = lum;
  }
  if (filterTwin) twin->filtered = true;

  {
    CClock clock("compress");
    for (int f = 0; f < 6 && ok; ++f) {
      for (int m = 0; m < kRadianceLevels && ok; ++m) {
        const nvtt2::Surface& face = static_cast<const nvtt2::CubeSurface&>(levels[m]).face(f);
        if (!debugDir.empty()) DebugOutput(debugDir, DebugFaceName(f, m), face, outputs);
        ok = compressor.compress(face.width(), face.height(), 1, f, m, face.data(), compression, output);
      }
    }
  }
  CheckWritten(ok, outFile, handler);
  std::cout << "wrote " << outFile << " " << size << " x " << size << std::endl;
  return result;
}
