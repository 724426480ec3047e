// envcube: turns an HDR sky (one lat-long panorama or six cube faces) into
// DDS environment textures. See command_line.h for the arguments.
#include "Lib/Core/exc_util.h"
#include "src/command_line.h"
#include "src/cube_image_data.h"
#include "src/dds_output.h"
#include "src/latlong_input.h"
#include "src/radiance.h"
#include "src/six_face_input.h"
#include "src/sun_estimate.h"
#include "src/vec3.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit statuses: a completed run, a failure that ended it, a bad command line.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Convert(const CommandLine& cl) {
  const std::string tmpSkybox = cl.outDir + "tmp_skybox.dds";

  std::cout << "INPUT" << std::endl << std::endl;
  CubeImageData cube;
  if (cl.inputs.size() == 6) {
    std::vector<std::string> faces;
    std::string missingFace;
    if (!OrderSixFaces(cl.inputs, faces, missingFace)) {
      std::cout << "no input image for face " << missingFace << std::endl;
      return kExitUsage;
    }
    GetCubeImageData(cl.outDir, faces, std::vector<bool>(6, false), cube);
  } else {
    const std::string path = cl.outDir + cl.inputs.front();
    std::cout << path << " (latlong assumed)" << std::endl;
    GetCubeImageDataFromLatLong(path, cl.skySize, cube);
  }

  std::cout << std::endl << "SKYBOX" << std::endl << std::endl;
  std::cout << "size: " << cl.skySize << std::endl;
  std::cout << "mipmap levels: " << 7 << std::endl;
  GenerateCubeMapSkybox(cube, cl.outDir, cl.skySize, 7, true);

  std::cout << std::endl << "RADIANCE" << std::endl << std::endl;
  std::cout << "size: " << cl.envSize << std::endl;
  GenerateBaseRadiance(cube, tmpSkybox, 7);
  // The radiance cubes are made from the temporary file: free the input faces
  // before their filtering needs its memory.
  cube = CubeImageData();

  CVec3f sunColor(0.0f);
  const CVec3f sunDir = EstimateSun(tmpSkybox, 2, sunColor);
  // shadow.dds is filtered in the pass of sun.dds (same source level, same weights).
  RadianceTwin shadow;
  shadow.clampMax = 5.0f;
  const float refBrightness =
      GenerateRadiance(cl.outDir + "debug/sun/", tmpSkybox, cl.outDir + "sun.dds", cl.envSize, true, -1.0f, &shadow);
  GenerateRadiance(cl.outDir + "debug/shadow/", tmpSkybox, cl.outDir + "shadow.dds", cl.envSize, true,
                   shadow.clampMax, &shadow);

  boost::filesystem::remove(tmpSkybox);

  std::cout << std::endl << "estimated parameters" << std::endl;
  std::cout << "  sun dir: " << sunDir.x << " " << sunDir.y << " " << sunDir.z << std::endl;
  std::cout << "  sun color norm.: " << sunColor.x << " " << sunColor.y << " " << sunColor.z << std::endl;
  std::cout << "  ref. brightness: " << refBrightness << std::endl;
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CommandLine cl;
    std::string message;
    if (!ParseCommandLine(argc, argv, cl, message)) {
      std::cout << message << std::endl;
      return kExitUsage;
    }
    return Convert(cl);
  } catch (const AssertException&) {
    // AssertFailed has printed the check already.
    return kExitFailure;
  } catch (const Exception& e) {
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
    std::cerr << (message ? *message : std::string(e.what())) << std::endl;
    return kExitFailure;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return kExitFailure;
  } catch (...) {
    std::cerr << "unknown exception" << std::endl;
    return kExitFailure;
  }
}
