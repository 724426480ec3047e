// envcube: turns an HDR sky (one lat-long panorama or six cube faces) into
// DDS environment textures. See command_line.h for the arguments.
#include "Lib/Core/exc_util.h"
#include "src/command_line.h"
#include "src/cube_image_data.h"
#include "src/dds_output.h"
#include "src/failure.h"
#include "src/interrupt_cleanup.h"
#include "src/latlong_input.h"
#include "src/make_directories.h"
#include "src/output_directory.h"
#include "src/output_file.h"
#include "src/output_set.h"
#include "src/process_entry.h"
#include "src/radiance.h"
#include "src/six_face_input.h"
#include "src/skybox_levels.h"
#include "src/sun_estimate.h"
#include "src/usage_text.h"
#include "src/vec3.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit statuses: a completed run, a failure that ended it, a bad command line.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The maximum-level argument of the skybox's and the scratch cube's mip generation.
constexpr int kMaxLevels = 7;

void Fail(const std::string& why) { std::cerr << "envcube: " << why << std::endl; }

// A bad command line: the message on standard output, as always, and on
// standard error with where to look.
void UsageError(const std::string& message) {
  std::cout << message << std::endl;
  Fail(message);
  std::cerr << "Try 'envcube --help'." << std::endl;
}

int Convert(const CommandLine& cl) {
  // Six names are put in face order first: a face word that no name holds is a
  // bad command line, told before anything is made or locked.
  std::vector<std::string> faces;
  std::string missingFace;
  if (cl.inputs.size() == 6 && !OrderSixFaces(cl.inputs, faces, missingFace)) {
    std::cout << "INPUT" << std::endl << std::endl;
    UsageError("no input image for face " + missingFace);
    return kExitUsage;
  }
  // Made first: the lock is taken inside it.
  if (!cl.outDir.empty()) MakeDirectories(cl.outDir);
  DirectoryLock lock;
  if (!TakeOutputDirectory(cl.outDir, lock)) {
    Fail("another run is writing to " + (cl.outDir.empty() ? std::string("the current directory") : cl.outDir) +
         "; wait for it to finish or choose another outDir");
    return kExitFailure;
  }
  const std::string tmpSkybox = cl.outDir + kScratchName;
  OutputSet outputs;

  std::cout << "INPUT" << std::endl << std::endl;
  CubeImageData cube;
  if (cl.inputs.size() == 6) {
    const FaceLayout layout = FaceLayoutOf(cl.faceOrientation);
    GetCubeImageData(cl.inputDir, faces, layout.flips, cube, layout.quarterTurns);
  } else {
    const std::string path = cl.inputDir + cl.inputs.front();
    std::cout << path << " (latlong assumed)" << std::endl;
    GetCubeImageDataFromLatLong(path, cl.skySize, cube);
  }

  std::cout << std::endl << "SKYBOX" << std::endl << std::endl;
  std::cout << "size: " << cl.skySize << std::endl;
  std::cout << "mipmap levels: " << SkyboxLevels(cube.edgeLen, cl.skySize, kMaxLevels) << std::endl;
  GenerateCubeMapSkybox(cube, cl.outDir, cl.skySize, kMaxLevels, true, outputs);

  std::cout << std::endl << "RADIANCE" << std::endl << std::endl;
  std::cout << "size: " << cl.envSize << std::endl;
  ScratchFile scratch(tmpSkybox);
  GenerateBaseRadiance(cube, tmpSkybox, kMaxLevels);
  cube = CubeImageData();  // the faces are in the files now; the radiance cubes need the memory

  CVec3f sunColor(0.0f);
  const CVec3f sunDir = EstimateSun(tmpSkybox, 2, sunColor);
  // shadow.dds is filtered in the pass of sun.dds (same source level, same weights).
  RadianceTwin shadow;
  shadow.clampMax = 5.0f;
  // An empty debug directory writes no debug faces.
  auto debugDir = [&cl](const char* dir) { return cl.debugFaces ? cl.outDir + dir : std::string(); };
  const float refBrightness = GenerateRadiance(debugDir(kDebugDirs[0]), tmpSkybox, cl.outDir + kOutputNames[1],
                                               cl.envSize, true, -1.0f, outputs, &shadow);
  GenerateRadiance(debugDir(kDebugDirs[1]), tmpSkybox, cl.outDir + kOutputNames[2], cl.envSize, true,
                   shadow.clampMax, outputs, &shadow);

  scratch.Remove();
  outputs.Commit();

  std::cout << std::endl << "estimated parameters" << std::endl;
  std::cout << "  sun dir: " << sunDir.x << " " << sunDir.y << " " << sunDir.z << std::endl;
  std::cout << "  sun color norm.: " << sunColor.x << " " << sunColor.y << " " << sunColor.z << std::endl;
  std::cout << "  ref. brightness: " << refBrightness << std::endl;
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  InstallInterruptCleanup();
  UseBinaryStandardStreams();
  int status = kExitFailure;
  try {
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> args;
    for (const std::string& argument : arguments) args.push_back(argument.c_str());
    CommandLine cl;
    std::string message;
    if (!ParseCommandLine(static_cast<int>(args.size()), args.data(), cl, message)) {
      UsageError(message);
      status = kExitUsage;
    } else if (cl.request == Request::kHelp) {
      std::cout << UsageText();
      status = kExitOk;
    } else if (cl.request == Request::kVersion) {
      std::cout << "envcube " << ENVCUBE_VERSION << std::endl;
      status = kExitOk;
    } else {
      for (const std::string& warning : cl.warnings) Warn(warning);
      status = Convert(cl);
    }
  } catch (const Exception& e) {
    // Whatever printed its own lines on standard output (AssertFailed, the
    // library's handler) did so already.
    Fail(FailureText(e));
  } catch (const std::exception& e) {
    Fail(e.what());
  } catch (...) {
    Fail("unknown exception");
  }
  // The report is an output too: a standard output that cannot take it fails the run.
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Fail("cannot write standard output");
    if (status == kExitOk) status = kExitFailure;
  }
  return status;
}
