// Runs a program as a child process, for the tests that run the tool and the
// sky generator: each platform starts it in a file of its own.
#pragma once

#include <string>
#include <vector>

namespace test_platform {

// How a child process ended.
struct ChildEnd {
  bool exited = false;  // by exit, not by a signal or an unhandled exception
  int status = -1;      // its exit status when it exited
};

// Why `shellPrefix` cannot be given to RunChild here, or "" when it can.
std::string ShellPrefixMissing();

// Runs `argv` (the program first) in the directory `cwd`, standard output
// going to the file `outPath` and standard error to `errPath` (both UTF-8
// names, made or emptied). `shellPrefix` goes before the program in the same
// POSIX shell command ("ulimit -f 1 && "), only where ShellPrefixMissing() is "".
ChildEnd RunChild(const std::vector<std::string>& argv, const std::string& cwd, const std::string& outPath,
                  const std::string& errPath, const std::string& shellPrefix = "");

}  // namespace test_platform
