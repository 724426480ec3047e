/*
 * Writes float cube faces as DDS files through the NVTT compressor. The skybox and base cube
 * writers describe the input, attach the face texels, set output and compression options, and
 * finish in Process(). DebugOutput() has a surface instead of input options, so it issues the
 * header and the single level itself. A library error is printed by the handler, and the false
 * result then trips LIB_ASSERT. Paths are joined by plain concatenation, so directory arguments
 * must end in a separator.
 */
#include "src/dds_output.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/Clock.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <iostream>

void ErrorHandler::error(nvtt::Error e) { std::cout << "Error: " << nvtt::errorString(e) << std::endl; }

void SetSkyboxCompression(nvtt::CompressionOptions& compression, bool compress) {
  if (compress) {
    compression.setFormat(nvtt::Format_BC6);
  } else {
    // Format_RGB is NVTT's uncompressed format; the pixel type and the four sizes below turn it
    // into half-float RGBA, with alpha kept.
    compression.setFormat(nvtt::Format_RGB);
    compression.setPixelType(nvtt::PixelType_Float);
    compression.setPixelFormat(16, 16, 16, 16);
  }
}

// The output keeps a pointer to the handler, so the handler must outlive its use. Callers declare
// it before the OutputOptions, which destroys it afterwards.
void SetDds10Output(nvtt::OutputOptions& output, const std::string& file, ErrorHandler& handler) {
  output.setFileName(file.c_str());
  output.setContainer(nvtt::Container_DDS10);
  output.setErrorHandler(&handler);
}

namespace {

void Process(const nvtt::InputOptions& input, const nvtt::CompressionOptions& compression,
             const nvtt::OutputOptions& output, const std::string& file) {
  const nvtt::Compressor compressor;
  bool ok = false;
  {
    // The check stays outside the timed scope so that a failure is the last line printed.
    CClock clock("process");
    ok = compressor.process(input, compression, output);
  }
  LIB_ASSERT(ok);
  std::cout << "wrote " << file << std::endl;
}

// The texture layout must be set first, because NVTT compares each image with the declared
// dimensions. Only level 0 is supplied; the lower levels are generated during processing.
void SetCubeFaces(nvtt::InputOptions& input, const CubeImageData& data) {
  for (int face = 0; face < 6; ++face) {
    const bool ok = input.setMipmapData(data.faces[face].data(), data.edgeLen, data.edgeLen, 1, face, 0);
    LIB_ASSERT(ok);
  }
}

// The sky's layout and mip settings, shared by the cube and the per-face skybox.
void SetSkyboxInput(nvtt::InputOptions& input, nvtt::TextureType type, const CubeImageData& data, int size,
                    int mips) {
  // The layout states the source edge, not the wanted one, since it has to match the texels passed
  // in. The reduction comes from setMaxExtents: a 2048 sky with size 512 gets a 512 top level.
  input.setTextureLayout(type, data.edgeLen, data.edgeLen, 1, 1);
  input.setFormat(nvtt::InputFormat_RGBA_32F);
  input.setMipmapGeneration(true, mips);
  input.setMaxExtents(size);
}

void WriteSkybox(const nvtt::InputOptions& input, const std::string& file, bool compress) {
  ErrorHandler handler;
  nvtt::OutputOptions output;
  SetDds10Output(output, file, handler);
  nvtt::CompressionOptions compression;
  SetSkyboxCompression(compression, compress);
  Process(input, compression, output, file);
}

}  // namespace

void GenerateCubeMapSkybox(const CubeImageData& data, const std::string& outDir, int size, int mips, bool compress) {
  const std::string file = outDir + "skybox.dds";
  nvtt::InputOptions input;
  SetSkyboxInput(input, nvtt::TextureType_Cube, data, size, mips);
  SetCubeFaces(input, data);
  WriteSkybox(input, file, compress);
}

void GenerateBaseRadiance(const CubeImageData& data, const std::string& file, int mips) {
  nvtt::InputOptions input;
  input.setTextureLayout(nvtt::TextureType_Cube, data.edgeLen, data.edgeLen, 1, 1);
  input.setFormat(nvtt::InputFormat_RGBA_32F);
  input.setMipmapGeneration(true, mips);
  SetCubeFaces(input, data);

  ErrorHandler handler;
  nvtt::OutputOptions output;
  output.setFileName(file.c_str());
  output.setErrorHandler(&handler);

  nvtt::CompressionOptions compression;
  compression.setFormat(nvtt::Format_RGB);
  compression.setPixelType(nvtt::PixelType_Float);
  // Full floats keep the top level unrounded, which matters because the sun estimate and both
  // radiance passes take this file as their input.
  compression.setPixelFormat(32, 32, 32, 32);
  Process(input, compression, output, file);
}

void DebugOutput(const std::string& dir, const std::string& name, const nvtt2::Surface& face) {
  // Checked on every call; an existing directory is left as it is.
  if (!boost::filesystem::exists(boost::filesystem::status(dir))) {
    // parent_path() only strips the trailing slash: "out/debug/" yields "out/debug", which is then
    // created. Without that slash just "out" would be made.
    boost::filesystem::create_directories(boost::filesystem::path(dir).parent_path());
  }
  const std::string file = dir + name;

  ErrorHandler handler;
  nvtt::OutputOptions output;
  SetDds10Output(output, file, handler);
  nvtt::CompressionOptions compression;
  compression.setFormat(nvtt::Format_BC6);
  const nvtt::Compressor compressor;

  // The header has to precede the texels in the file. It announces one 2D image with one level, so
  // exactly one compress() call for face 0, level 0 must follow.
  bool ok = compressor.outputHeader(nvtt::TextureType_2D, face.width(), face.height(), 1, 1, 1, false, compression,
                                    output);
  LIB_ASSERT(ok);
  ok = compressor.compress(face.width(), face.height(), 1, 0, 0, face.data(), compression, output);
  LIB_ASSERT(ok);
  std::cout << "DEBUG: wrote " << file << std::endl;
}

void GenerateSkybox(const CubeImageData& data, const std::string& outDir, int size, int mips, bool compress) {
  for (int face = 0; face < 6; ++face) {
    const std::string file = outDir + "skybox_" + kFaceNames[face] + ".dds";
    nvtt::InputOptions input;
    SetSkyboxInput(input, nvtt::TextureType_2D, data, size, mips);
    // A 2D input has a single image, so the face argument stays 0; the loop index selects the
    // source texels and the file name instead.
    const bool ok = input.setMipmapData(data.faces[face].data(), data.edgeLen, data.edgeLen, 1, 0, 0);
    LIB_ASSERT(ok);
    WriteSkybox(input, file, compress);
  }
}
