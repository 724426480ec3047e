// The tool's command line: option pairs, then the input images.
//
//   envcube [envSize N] [skySize N] [outDir DIR] [debugFaces 0|1]
//           [faceOrientation native|dds] [--] image...
//   envcube -h | --help | --version
#pragma once

#include "src/six_face_input.h"

#include <string>
#include <vector>

// What the command line asks for besides a conversion.
enum class Request { kConvert, kHelp, kVersion };

struct CommandLine {
  Request request = Request::kConvert;
  int envSize = 1024;       // edge of the radiance cubes, 128..1024
  int skySize = 2048;       // largest skybox face edge and lat-long face edge, 1..2048
  std::string inputDir;     // empty or ending in '/': where every input is read
  std::string outDir;       // empty or ending in '/': where every output goes
  bool debugFaces = true;   // the per-face debug files of the radiance cubes
  FaceOrientation faceOrientation = FaceOrientation::kNative;
  std::vector<std::string> inputs;    // file-name parts only, in command-line order
  std::vector<std::string> warnings;  // one line each: a size used other than given, or odd
};

// Fills `cl` from argv[1..argc-1]. On a bad command line returns false with a
// message that names the option, the value and what is accepted. -h, --help and
// --version anywhere before "--" set the request and end the parsing. Inputs
// without a directory are in the current one; directories compare after
// normalising ("./a.hdr" and "b.hdr" are in the same one). The outputs go
// into the inputs' directory unless outDir names another.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& cl, std::string& message);

// Puts six input names into face order. When no name contains "x_pos" the
// command-line order is the face order; otherwise each face takes the first
// name that contains its face word. Returns false with `missingFace` set when
// some face word matches no name.
bool OrderSixFaces(const std::vector<std::string>& names, std::vector<std::string>& ordered,
                   std::string& missingFace);
