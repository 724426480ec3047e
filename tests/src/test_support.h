// Helpers of the conversion tests: scratch directories, small RGBE skies and
// runs of the tool as a child process.
#pragma once

#include "Lib/Util/Rgbe.h"
#include "Lib/Util/tools/texture_conversion_util.h"

#include <boost/filesystem.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir()
      : m_path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("envcube-%%%%-%%%%-%%%%")) {
    boost::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    boost::system::error_code ec;
    boost::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const boost::filesystem::path& path() const { return m_path; }
  // The directory's name with a trailing '/', the tool's form of a directory.
  std::string dir() const { return m_path.string() + "/"; }

 private:
  boost::filesystem::path m_path;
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
  bool exited = false;  // ended by exit, not by a signal
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

inline std::string ReadText(const boost::filesystem::path& path) {
  std::ifstream in(path.string(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const boost::filesystem::path& path, const std::string& text) {
  std::ofstream(path.string(), std::ios::binary) << text;
}

// Runs the tool in `cwd` with `args`, capturing both streams. `shell` is put
// before the tool in the same shell command ("timeout 60 ", "ulimit -f 1 && ");
// `stdoutTo`, when given, takes standard output instead of the capture.
inline ToolRun RunTool(const std::vector<std::string>& args, const boost::filesystem::path& cwd,
                       const std::string& shell = "", const std::string& stdoutTo = "") {
  const TempDir capture;
  const boost::filesystem::path out = stdoutTo.empty() ? capture.path() / "out.txt" : stdoutTo;
  const boost::filesystem::path err = capture.path() / "err.txt";
  std::string command = "cd " + ShellQuote(cwd.string()) + " && " + shell + ShellQuote(ENVCUBE_TOOL);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());

  ToolRun run;
  const int raw = std::system(command.c_str());
  run.exited = raw != -1 && WIFEXITED(raw);
  run.status = run.exited ? WEXITSTATUS(raw) : -1;
  if (stdoutTo.empty()) run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace test_support
