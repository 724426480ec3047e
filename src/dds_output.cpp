/*
 * Turns in-memory cube faces into DDS files and makes a failed library call an exception that
 * names the file. The skybox writers and the base radiance writer fill input options, then pass
 * through Process, which runs the compressor, checks the result and prints the final name.
 * DebugOutput instead writes a header and one level by hand. An ErrorHandler made for each file
 * records what went wrong during the call, so the success flag must be checked with that same
 * handler, and errno is cleared just before the call.
 */
#include "src/dds_output.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/Clock.h"
#include "src/make_directories.h"

#include <cerrno>
#include <cstring>
#include <iostream>

void ErrorHandler::error(nvtt::Error e) {
  // Read before anything else: the library's failing call left it.
  m_systemError = errno;
  // Tells a reported Error_Unknown from the initial value of m_error, which is the same.
  m_reported = true;
  m_error = e;
  std::cout << "Error: " << nvtt::errorString(e) << std::endl;
}

std::string ErrorHandler::Reason() const {
  if (!m_reported) return "no error reported";
  std::string reason = nvtt::errorString(m_error);
  // Only for these two errors does errno describe the cause; for a bad input or format it could
  // hold a leftover from an unrelated call.
  const bool file = m_error == nvtt::Error_FileOpen || m_error == nvtt::Error_FileWrite;
  if (file && m_systemError != 0) reason += std::string(" (") + std::strerror(m_systemError) + ")";
  return reason;
}

void CheckWritten(bool ok, const std::string& file, const ErrorHandler& handler) {
  try {
    // The assertion throws inside the try so that the handler below can attach the message and
    // file name to the same exception before passing it on.
    LIB_ASSERT(ok);
  } catch (Exception& e) {
    e << error_infos::ErrorMessage("cannot write " + file + ": " + handler.Reason())
      << error_infos::io::FileName(file);
    throw;
  }
}

void SetSkyboxCompression(nvtt::CompressionOptions& compression, bool compress) {
  if (compress) {
    compression.setFormat(nvtt::Format_BC6);
  } else {
    compression.setFormat(nvtt::Format_RGB);
    compression.setPixelType(nvtt::PixelType_Float);
    compression.setPixelFormat(16, 16, 16, 16);
  }
}

void SetDds10Output(nvtt::OutputOptions& output, const std::string& file, ErrorHandler& handler) {
  output.setFileName(file.c_str());
  output.setContainer(nvtt::Container_DDS10);
  // The output options get only the handler's address, so the handler must outlive every
  // compressor call made with them.
  output.setErrorHandler(&handler);
}

namespace {

// Writes the file of `output` (the staged name, or the scratch file itself)
// and prints the line with the final name, `file`.
void Process(const nvtt::InputOptions& input, const nvtt::CompressionOptions& compression,
             const nvtt::OutputOptions& output, const ErrorHandler& handler, const std::string& file) {
  const nvtt::Compressor compressor;
  bool ok = false;
  {
    // The check stays outside the timed scope so that a failure is the last line printed.
    CClock clock("process");
    // Without this, a value left by earlier code could appear as the reason for a file error that
    // set no errno itself.
    errno = 0;
    ok = compressor.process(input, compression, output);
  }
  CheckWritten(ok, file, handler);
  std::cout << "wrote " << file << std::endl;
}

void SetCubeFaces(nvtt::InputOptions& input, const CubeImageData& data) {
  for (int face = 0; face < 6; ++face) {
    // The texture layout must be set before this, as the library checks the face and size against
    // it. Only level 0 is supplied; smaller levels are generated.
    const bool ok = input.setMipmapData(data.faces[face].data(), data.edgeLen, data.edgeLen, 1, face, 0);
    LIB_ASSERT(ok);
  }
}

// The sky's layout and mip settings, shared by the cube and the per-face skybox.
void SetSkyboxInput(nvtt::InputOptions& input, nvtt::TextureType type, const CubeImageData& data, int size,
                    int mips) {
  input.setTextureLayout(type, data.edgeLen, data.edgeLen, 1, 1);
  input.setFormat(nvtt::InputFormat_RGBA_32F);
  input.setMipmapGeneration(true, mips);
  // An upper limit only: with size 512 a 2048 sky is reduced to 512, while a 256 sky stays 256.
  input.setMaxExtents(size);
}

void WriteSkybox(const nvtt::InputOptions& input, const std::string& file, bool compress, OutputSet& outputs) {
  const StagedFile& staged = outputs.Stage(file);
  ErrorHandler handler;
  nvtt::OutputOptions output;
  SetDds10Output(output, staged.TempPath(), handler);
  nvtt::CompressionOptions compression;
  SetSkyboxCompression(compression, compress);
  // The compressor writes to the staged path held in output, while messages use the final name in
  // file.
  Process(input, compression, output, handler, file);
}

}  // namespace

void GenerateCubeMapSkybox(const CubeImageData& data, const std::string& outDir, int size, int mips, bool compress,
                           OutputSet& outputs) {
  const std::string file = outDir + "skybox.dds";
  nvtt::InputOptions input;
  SetSkyboxInput(input, nvtt::TextureType_Cube, data, size, mips);
  SetCubeFaces(input, data);
  WriteSkybox(input, file, compress, outputs);
}

void GenerateBaseRadiance(const CubeImageData& data, const std::string& file, int mips) {
  // SetSkyboxInput is not used here because its extent limit would shrink the top level.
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
  compression.setPixelFormat(32, 32, 32, 32);
  Process(input, compression, output, handler, file);
}

void DebugOutput(const std::string& dir, const std::string& name, const nvtt2::Surface& face, OutputSet& outputs) {
  MakeDirectories(dir);  // checked on every call; an existing directory is left as it is
  const std::string file = dir + name;

  const StagedFile& staged = outputs.Stage(file);
  ErrorHandler handler;
  nvtt::OutputOptions output;
  SetDds10Output(output, staged.TempPath(), handler);
  nvtt::CompressionOptions compression;
  compression.setFormat(nvtt::Format_BC6);
  const nvtt::Compressor compressor;

  errno = 0;
  // Describes a single 2D image with one level. It has to precede compress, which appends the
  // level's data behind the header.
  bool ok = compressor.outputHeader(nvtt::TextureType_2D, face.width(), face.height(), 1, 1, 1, false, compression,
                                    output);
  CheckWritten(ok, file, handler);
  // Cleared again so that a failure of the second call cannot report an errno left by the first.
  errno = 0;
  ok = compressor.compress(face.width(), face.height(), 1, 0, 0, face.data(), compression, output);
  CheckWritten(ok, file, handler);
  std::cout << "DEBUG: wrote " << file << std::endl;
}

void GenerateSkybox(const CubeImageData& data, const std::string& outDir, int size, int mips, bool compress,
                    OutputSet& outputs) {
  for (int face = 0; face < 6; ++face) {
    const std::string file = outDir + "skybox_" + kFaceNames[face] + ".dds";
    nvtt::InputOptions input;
    SetSkyboxInput(input, nvtt::TextureType_2D, data, size, mips);
    // Each file is a 2D texture with a single face, so the library's face index stays 0; the
    // loop's face only selects the pixels and the file name.
    const bool ok = input.setMipmapData(data.faces[face].data(), data.edgeLen, data.edgeLen, 1, 0, 0);
    LIB_ASSERT(ok);
    WriteSkybox(input, file, compress, outputs);
  }
}
