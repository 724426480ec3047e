// The tool's command line: size options, then the input images.
//
//   envcube [envSize N] [skySize N] image...
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  int envSize = 1024;       // edge of the radiance cubes, 128..1024
  int skySize = 2048;       // largest skybox face edge and lat-long face edge, 1..2048
  std::string outDir;       // empty or ending in '/'; inputs are read from it too
  std::vector<std::string> inputs;  // file-name parts only, in command-line order
};

// Fills `cl` from argv[1..argc-1]. On a bad command line returns false with the
// message to print ("too few arguments", "invalid argument", "no input images",
// a count of images other than 1 or 6, images in different directories).
// Inputs without a directory are in the current one; directories compare
// after normalising ("./a.hdr" and "b.hdr" are in the same one).
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& cl, std::string& message);

// Puts six input names into face order. When no name contains "x_pos" the
// command-line order is the face order; otherwise each face takes the first
// name that contains its face word. Returns false with `missingFace` set when
// some face word matches no name.
bool OrderSixFaces(const std::vector<std::string>& names, std::vector<std::string>& ordered,
                   std::string& missingFace);
