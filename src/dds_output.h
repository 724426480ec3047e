// The DDS files written through the texture library: the skybox, the
// temporary float cube and the per-face debug files.
#pragma once

#include "src/cube_image_data.h"
#include "src/output_set.h"

#include <nvtt/nvtt.h>

#include <string>

namespace nvtt2 {
using Surface = nvtt::Surface;
}

// Prints the library's errors as "Error: " and the error text; the failing
// call then returns false, which its caller checks. Keeps the last error, so
// that the failure can say why.
struct ErrorHandler : nvtt::ErrorHandler {
  void error(nvtt::Error e) override;
  // The library's text for the last error, with the system's where it left
  // one; "no error reported" when there was none.
  std::string Reason() const;

 private:
  bool m_reported = false;
  nvtt::Error m_error = nvtt::Error_Unknown;
  int m_systemError = 0;
};

// Checks a success flag of the library ("ok"); a failure names the file
// being written and the handler's reason.
void CheckWritten(bool ok, const std::string& file, const ErrorHandler& handler);

// The settings of "skybox.dds", shared by the radiance cubes: BC6 when
// `compress`, else 16-bit float RGBA; the DX10 container and the handler.
void SetSkyboxCompression(nvtt::CompressionOptions& compression, bool compress);
void SetDds10Output(nvtt::OutputOptions& output, const std::string& file, ErrorHandler& handler);

// Every output but `file` of GenerateBaseRadiance, a scratch file, is staged
// in `outputs`, which the caller commits; "wrote" lines name the final path.

// outDir + "skybox.dds": a cube of the sky's faces, top level at most `size`
// on a side, with generated levels (maximum-level argument `mips`); BC6 when
// `compress`, else 16-bit float RGBA.
void GenerateCubeMapSkybox(const CubeImageData& data, const std::string& outDir, int size, int mips, bool compress,
                           OutputSet& outputs);

// `file`: the sky's faces as an uncompressed 32-bit float RGBA cube at full
// edge, with generated levels, in the library's default container.
void GenerateBaseRadiance(const CubeImageData& data, const std::string& file, int mips);

// dir + name: one BC6 level of `face` as a 2D file; creates `dir` (ending in
// '/') with its missing parents when nothing exists there.
void DebugOutput(const std::string& dir, const std::string& name, const nvtt2::Surface& face, OutputSet& outputs);

// Each face as a 2D file of its own, outDir + "skybox_" + face name + ".dds",
// with the settings of GenerateCubeMapSkybox.
void GenerateSkybox(const CubeImageData& data, const std::string& outDir, int size, int mips, bool compress,
                    OutputSet& outputs);
