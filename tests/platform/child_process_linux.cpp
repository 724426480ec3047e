/*
 * Builds one quoted shell command from the directory, program and redirections, runs it through
 * std::system and decodes the wait status.
 */
#include "tests/platform/child_process.h"

#include <sys/wait.h>

#include <cstdlib>

namespace test_platform {

namespace {

std::string ShellQuote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::string ShellPrefixMissing() { return ""; }

ChildEnd RunChild(const std::vector<std::string>& argv, const std::string& cwd, const std::string& outPath,
                  const std::string& errPath, const std::string& shellPrefix) {
  std::string command = "cd " + ShellQuote(cwd) + " && " + shellPrefix;
  for (std::size_t i = 0; i < argv.size(); ++i) command += (i == 0 ? "" : " ") + ShellQuote(argv[i]);
  // The shell opens these files after the cd, so relative output paths land in cwd.
  command += " >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath);

  ChildEnd end;
  const int raw = std::system(command.c_str());
  end.exited = raw != -1 && WIFEXITED(raw);
  end.status = end.exited ? WEXITSTATUS(raw) : -1;
  return end;
}

}  // namespace test_platform
