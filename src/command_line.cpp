#include "src/command_line.h"

#include "src/cube_image_data.h"

#include "Lib/Core/exc_util.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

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
  // Rejects an empty string and a lone sign.
  if (*text == '\0') return false;
  long long magnitude = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    // Capping at each digit keeps the next product near 1e10 at most, well inside long long, and
    // the result fits an int: "99999999999" gives 1000000000.
    magnitude = std::min(magnitude * 10 + (*text - '0'), kSaturation);
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool FaceNameContains(const std::string& fileName, int face) { return boost::algorithm::contains(fileName, kFaceNames[face]); }

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

struct SizeOption {
  const char* name;
  int lower, upper;
  int CommandLine::*size;
};
constexpr SizeOption kSizeOptions[] = {{"envSize", 128, 1024, &CommandLine::envSize},
                                       {"skySize", 1, 2048, &CommandLine::skySize}};

std::string Range(const SizeOption& size) { return std::to_string(size.lower) + ".." + std::to_string(size.upper); }

// The options besides the sizes: the values each takes as its messages state
// them (when none is given, and after "is not" for one it does not take), and
// how a value sets the command line (false: one it does not take).
struct WordOption {
  const char* name;
  const char* accepted;
  const char* rejected;
  bool (*set)(const std::string& text, CommandLine& cl);
};
constexpr WordOption kWordOptions[] = {
    {"outDir", "a directory", "a directory name",
     [](const std::string& text, CommandLine& cl) {
       if (text.empty()) return false;
       cl.outDir = text.back() == '/' ? text : text + "/";
       return true;
     }},
    {"debugFaces", "0 or 1", "0 or 1",
     [](const std::string& text, CommandLine& cl) {
       if (text != "0" && text != "1") return false;
       cl.debugFaces = text == "1";
       return true;
     }},
    {"faceOrientation", "native or dds", "native or dds",
     [](const std::string& text, CommandLine& cl) {
       if (text != "native" && text != "dds") return false;
       cl.faceOrientation = text == "dds" ? FaceOrientation::kDds : FaceOrientation::kNative;
       return true;
     }},
};

const WordOption* FindWordOption(const std::string& name) {
  for (const WordOption& option : kWordOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

const SizeOption* FindSizeOption(const std::string& name) {
  for (const SizeOption& option : kSizeOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

bool IsOptionName(const std::string& word) { return FindSizeOption(word) || FindWordOption(word); }

// The values an option takes, as its messages state them.
std::string Accepted(const std::string& option) {
  if (const SizeOption* size = FindSizeOption(option)) return "a whole number " + Range(*size);
  return FindWordOption(option)->accepted;
}

bool SetSize(const SizeOption& option, const std::string& text, CommandLine& cl, std::string& message) {
  const std::string range = Range(option);
  int value = 0;
  if (!ParseWholeNumber(text.c_str(), value)) {
    message = std::string(option.name) + ": '" + text + "' is not a whole number (" + range + ")";
    return false;
  }
  const int used = Clamp(value, option.lower, option.upper);
  if (used != value) {
    cl.warnings.push_back(std::string(option.name) + " " + text + " is outside " + range + "; using " +
                          std::to_string(used));
  } else if (!IsPowerOfTwo(used)) {
    cl.warnings.push_back(std::string(option.name) + " " + text + " is not a power of two; using " +
                          std::to_string(used));
  }
  cl.*option.size = used;
  return true;
}

// Sets the option `name` from `text`; false with the message when the value is not one it takes.
bool SetOption(const std::string& name, const std::string& text, CommandLine& cl, std::string& message) {
  if (const SizeOption* size = FindSizeOption(name)) return SetSize(*size, text, cl, message);
  const WordOption& option = *FindWordOption(name);
  if (option.set(text, cl)) return true;
  message = name + ": '" + text + "' is not " + option.rejected;
  return false;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& cl, std::string& message) {
  if (argc < 2) {
    message = "too few arguments: give one lat-long image or six face images";
    return false;
  }
  // Option pairs stand before the first image; words starting with '-' may
  // stand anywhere up to "--", after which every word is an image.
  std::vector<const char*> images;
  bool dashesEnded = false;
  for (int arg = 1; arg < argc; ++arg) {
    const std::string word = argv[arg];
    if (!dashesEnded && word == "--") {
      dashesEnded = true;
    } else if (!dashesEnded && (word == "-h" || word == "--help" || word == "--version")) {
      cl.request = word == "--version" ? Request::kVersion : Request::kHelp;
      return true;
    } else if (!dashesEnded && !word.empty() && word[0] == '-') {
      message = "unknown option '" + word + "'; an image whose name starts with '-' goes after '--'";
      return false;
    } else if (!dashesEnded && images.empty() && IsOptionName(word)) {
      if (arg + 1 >= argc) {
        message = word + ": no value given (" + Accepted(word) + ")";
        return false;
      }
      if (!SetOption(word, argv[++arg], cl, message)) return false;
    } else {
      images.push_back(argv[arg]);
    }
  }
  if (images.empty()) {
    message = "no input images: give one lat-long image or six face images after the options";
    return false;
  }
  if (images.size() != 1 && images.size() != 6) {
    message = "got " + std::to_string(images.size()) +
              " input images, expected 1 (lat-long) or 6 (cube faces); options go before the images";
    return false;
  }
  // Every input is read from one directory, so they must all name it.
  // Arguments are UTF-8 on every platform; u8path and u8string keep them so
  // where the narrow code page is another.
  std::filesystem::path firstDir;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::filesystem::path path = std::filesystem::u8path(images[i]);
    const std::filesystem::path dir = std::filesystem::absolute(path).lexically_normal().parent_path();
    if (i == 0) {
      firstDir = dir;
    } else if (dir != firstDir) {
      message = std::string("input images in different directories: ") + images.front() + " and " + images[i];
      return false;
    }
    if (cl.inputDir.empty() && !path.parent_path().empty()) {
      cl.inputDir = path.parent_path().u8string() + "/";
    }
    cl.inputs.push_back(path.filename().u8string());
  }
  if (cl.outDir.empty()) cl.outDir = cl.inputDir;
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
    // Searches `names`, not `ordered`, whose slots are being overwritten: a name still needed for
    // a later face may already be gone from there.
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
