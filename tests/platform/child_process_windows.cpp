#include "tests/platform/child_process.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>

namespace test_platform {

namespace {

// UTF-8 to UTF-16; a path's conversion is exactly that on Windows.
std::wstring Wide(const std::string& text) { return std::filesystem::u8path(text).wstring(); }

// One argument as the C runtime reads it back from a command line: in quotes,
// each quote after a backslash, and the backslashes before a quote or before
// the closing quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// A handle the child inherits; `path` is opened to read or made empty to write.
HANDLE InheritedFile(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  const HANDLE file = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                  write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open a standard stream of a child, error " + std::to_string(GetLastError()));
  }
  return file;
}

}  // namespace

std::string ShellPrefixMissing() { return "Windows has no POSIX shell (ulimit, trap, timeout) for a child"; }

ChildEnd RunChild(const std::vector<std::string>& argv, const std::string& cwd, const std::string& outPath,
                  const std::string& errPath, const std::string& shellPrefix) {
  if (!shellPrefix.empty()) throw std::invalid_argument(ShellPrefixMissing() + ": " + shellPrefix);
  // Made absolute here: a name rooted on the current drive ("/work/...", as
  // Wine passes Unix paths on) would be looked up on the drive of `cwd`.
  const std::wstring program = std::filesystem::absolute(std::filesystem::u8path(argv.at(0))).wstring();
  std::wstring commandLine = Quoted(program);
  for (std::size_t i = 1; i < argv.size(); ++i) commandLine += L" " + Quoted(Wide(argv[i]));

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritedFile(L"NUL", false);
  startup.hStdOutput = InheritedFile(Wide(outPath), true);
  startup.hStdError = InheritedFile(Wide(errPath), true);
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      Wide(cwd).c_str(), &startup, &process);
  const DWORD startError = GetLastError();
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) throw std::runtime_error("cannot start " + argv[0] + ", error " + std::to_string(startError));

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // An unhandled exception ends a process with its status code (0xC0000005
  // for an access violation, 0x80000003 for a breakpoint): POSIX's signals.
  ChildEnd end;
  end.exited = code < 0x80000000u;
  end.status = end.exited ? static_cast<int>(code) : -1;
  return end;
}

}  // namespace test_platform
