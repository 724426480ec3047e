// Helpers of the conversion tests: scratch directories, small RGBE skies and
// runs of the tool and the sky generator as child processes.
#pragma once

#include "Lib/Util/Rgbe.h"
#include "Lib/Util/tools/texture_conversion_util.h"
#include "src/directory_lock.h"
#include "src/output_directory.h"

#include "tests/platform/child_process.h"
#include "tests/platform/test_platform.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() : m_path(Make()) {}
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // The directory's UTF-8 name with a trailing '/', the tool's form of a directory.
  std::string dir() const { return m_path.u8string() + "/"; }

 private:
  static std::filesystem::path Make() { return std::filesystem::u8path(test_platform::MakeTempDir("envcube-")); }

  std::filesystem::path m_path;
};

using Rgb = std::array<float, 3>;

// Writes a w x h RGBE image whose texel (x, y) of the loaded texture (row 0 =
// the file's last scanline) has the colour color(x, y).
inline void WriteSky(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& color) {
  tex_util::RawTextureContainer<float> img(tex_util::Extent(w, h), 3);
  float* texels = img.GetData();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = color(x, y);
      for (int k = 0; k < 3; ++k) texels[(static_cast<std::size_t>(y) * w + x) * 3 + k] = c[k];
    }
  }
  tex_util::SaveRgbe(path, img);
}

inline void WriteConstantSky(const std::string& path, int w, int h, const Rgb& color) {
  WriteSky(path, w, h, [&color](int, int) { return color; });
}

struct ToolRun {
  bool exited = false;  // ended by exit, not by a signal or an unhandled exception
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every entry under `root`: a file's bytes, a link's target, or "<dir>". The
// lock file that a run leaves in its output directory is no output.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> entries;
  for (std::filesystem::recursive_directory_iterator it(root), end; it != end; ++it) {
    const std::filesystem::path& path = it->path();
    if (path.filename() == kLockFileName) continue;
    std::string& entry = entries[std::filesystem::relative(path, root).generic_u8string()];
    std::string target;
    if (test_platform::IsSymlink(path.u8string(), target)) {
      entry = "-> " + target;
    } else if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
      entry = "<dir>";
    } else {
      entry = ReadText(path);
    }
  }
  return entries;
}

// Temporaries of the tool: the scratch cube and hidden staging files.
inline std::vector<std::string> Temporaries(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (std::filesystem::recursive_directory_iterator it(root), end; it != end; ++it) {
    const std::string name = it->path().filename().u8string();
    if (name == kScratchName || (name[0] == '.' && name != kLockFileName)) {
      found.push_back(std::filesystem::relative(it->path(), root).generic_u8string());
    }
  }
  return found;
}

// Runs `program` in `cwd` with `args`, capturing both streams. `shell` is put
// before it in the same shell command ("ulimit -f 1 && "), where the platform
// has one; `stdoutTo`, when given, takes standard output instead of the capture.
inline ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& cwd, const std::string& shell = "",
                          const std::string& stdoutTo = "") {
  const TempDir capture;
  const std::filesystem::path out = stdoutTo.empty() ? capture.path() / "out.txt" : std::filesystem::u8path(stdoutTo);
  const std::filesystem::path err = capture.path() / "err.txt";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());

  const test_platform::ChildEnd end =
      test_platform::RunChild(argv, cwd.u8string(), out.u8string(), err.u8string(), shell);
  ToolRun run;
  run.exited = end.exited;
  run.status = end.status;
  if (stdoutTo.empty()) run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

inline ToolRun RunTool(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const std::string& shell = "", const std::string& stdoutTo = "") {
  return RunProgram(ENVCUBE_TOOL, args, cwd, shell, stdoutTo);
}

// A timer line: a label, ": ", a number and " ms".
inline bool IsTimerLine(const std::string& line, std::string& label) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string::npos || line.size() < colon + 5 || line.compare(line.size() - 3, 3, " ms") != 0) return false;
  const std::string number = line.substr(colon + 2, line.size() - colon - 5);
  if (number.find_first_not_of("0123456789.e+-") != std::string::npos) return false;
  label = line.substr(0, colon);
  return true;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace test_support
