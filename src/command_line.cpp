#include "src/command_line.h"

#include "src/cube_image_data.h"

#include "Lib/Core/exc_util.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int Clamp(int value, int lower, int upper) { return value < lower ? lower : std::min(value, upper); }

// A whole decimal number with an optional sign and nothing else. Values far
// outside the option limits saturate instead of overflowing; they clamp the same.
bool ParseWholeNumber(const char* text, int& value) {
  constexpr long long kSaturation = 1000000000;
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  if (*text == '\0') return false;
  long long magnitude = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    magnitude = std::min(magnitude * 10 + (*text - '0'), kSaturation);
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool FaceNameContains(const std::string& fileName, int face) { return boost::algorithm::contains(fileName, kFaceNames[face]); }

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& cl, std::string& message) {
  if (argc < 2) {
    message = "too few arguments";
    return false;
  }
  int arg = 1;
  while (arg < argc && (std::strcmp(argv[arg], "envSize") == 0 || std::strcmp(argv[arg], "skySize") == 0)) {
    int value = 0;
    if (arg + 1 >= argc || !ParseWholeNumber(argv[arg + 1], value)) {
      message = "invalid argument";
      return false;
    }
    if (std::strcmp(argv[arg], "envSize") == 0) {
      cl.envSize = Clamp(value, 128, 1024);
    } else {
      cl.skySize = Clamp(value, 1, 2048);
    }
    arg += 2;
    if (arg >= argc) {
      message = "no input images";
      return false;
    }
  }

  const int images = argc - arg;
  if (images != 1 && images != 6) {
    message = "got " + std::to_string(images) +
              " input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";
    return false;
  }
  // Every input is read from one directory, so they must all name it.
  // Arguments are UTF-8 on every platform; u8path and u8string keep them so
  // where the narrow code page is another.
  std::filesystem::path firstDir;
  for (int first = arg; arg < argc; ++arg) {
    const std::filesystem::path path = std::filesystem::u8path(argv[arg]);
    const std::filesystem::path dir = std::filesystem::absolute(path).lexically_normal().parent_path();
    if (arg == first) {
      firstDir = dir;
    } else if (dir != firstDir) {
      message = std::string("input images in different directories: ") + argv[first] + " and " + argv[arg];
      return false;
    }
    if (cl.outDir.empty() && !path.parent_path().empty()) {
      cl.outDir = path.parent_path().u8string() + "/";
    }
    cl.inputs.push_back(path.filename().u8string());
  }
  return true;
}

bool OrderSixFaces(const std::vector<std::string>& names, std::vector<std::string>& ordered,
                   std::string& missingFace) {
  LIB_ASSERT(names.size() == 6);
  ordered = names;
  const bool byName =
      std::any_of(names.begin(), names.end(), [](const std::string& name) { return FaceNameContains(name, 0); });
  if (!byName) return true;

  for (int face = 0; face < 6; ++face) {
    const auto match = std::find_if(names.begin(), names.end(),
                                    [face](const std::string& name) { return FaceNameContains(name, face); });
    if (match == names.end()) {
      missingFace = kFaceNames[face];
      return false;
    }
    ordered[face] = *match;
  }
  return true;
}
