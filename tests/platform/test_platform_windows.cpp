/*
 * Does the pipe, directory, link and process jobs of the tests with Win32 calls. WithNamedPipe
 * runs the caller's use function on the calling thread while a second thread waits for a client,
 * hands the pipe to serve and then closes it. The join comes before the return, so DrainPipe reads
 * its vector only after the filling thread has ended. Directories and pipes both take their names
 * from UniqueSuffix.
 */
#include "tests/platform/test_platform.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

namespace test_platform {

namespace {

// UTF-8 to UTF-16; a path's conversion is exactly that on Windows.
std::wstring Wide(const std::string& text) { return std::filesystem::u8path(text).wstring(); }

bool IsReparsePoint(const std::wstring& path) {
  // GetFileAttributesW describes the link and not its target, so a dangling link is still found. A
  // path that does not exist gives INVALID_FILE_ATTRIBUTES, whose bits are all set and would pass
  // the flag test alone.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

namespace {
// Names this process has not used yet: a directory or pipe left by an earlier
// run of the same id is skipped over.
std::string UniqueSuffix() {
  // Atomic, so threads asking at the same time get different numbers: process 42 gets 42_0, then
  // 42_1.
  static std::atomic<unsigned> next{0};
  return std::to_string(ProcessId()) + "_" + std::to_string(next++);
}

std::system_error LastError(const std::string& what) {
  return std::system_error(int(GetLastError()), std::system_category(), what);
}
}  // namespace

std::string MakeTempDir(const std::string& prefix) {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path dir = temp / std::filesystem::u8path(prefix + UniqueSuffix());
    // create_directory returns false when the directory exists already, and the loop goes on to
    // the next number; other failures throw and so end the loop.
    if (std::filesystem::create_directory(dir)) return dir.u8string();
  }
}

namespace {
// Runs use(path) on a new named pipe while serve(pipe) runs on another thread
// once a client has connected; the server's end is closed after serve.
void WithNamedPipe(DWORD direction, const std::function<void(HANDLE)>& serve,
                   const std::function<void(const std::string&)>& use) {
  const std::string path = "\\\\.\\pipe\\envcube_test_" + UniqueSuffix();
  // FILE_FLAG_FIRST_PIPE_INSTANCE makes the call fail if a pipe of this name exists already,
  // rather than add an instance to it.
  const HANDLE pipe = CreateNamedPipeA(path.c_str(), direction | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16, 1 << 16, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) throw LastError("CreateNamedPipe " + path);
  std::thread server([&] {
    // A client may open the pipe between its creation and this call; ConnectNamedPipe then returns
    // zero with ERROR_PIPE_CONNECTED, which is a connection all the same.
    if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) serve(pipe);
    CloseHandle(pipe);
  });
  use(path);
  server.join();
}
}  // namespace

void FeedPipe(const std::vector<uint8_t>& bytes, const std::function<void(const std::string& path)>& use) {
  WithNamedPipe(
      PIPE_ACCESS_OUTBOUND,
      [&](HANDLE pipe) {
        for (size_t at = 0; at < bytes.size();) {
          DWORD written = 0;
          // At most 65536 bytes are offered per call: 150000 bytes go as 65536, 65536 and 18928 if
          // each write is taken whole.
          if (!WriteFile(pipe, bytes.data() + at, DWORD(std::min<size_t>(bytes.size() - at, 1 << 16)), &written, nullptr))
            return;  // the reader has gone
          at += written;
        }
        FlushFileBuffers(pipe);  // until the reader has taken everything
      },
      use);
}

std::vector<uint8_t> DrainPipe(const std::function<void(const std::string& path)>& use) {
  std::vector<uint8_t> bytes;
  WithNamedPipe(
      PIPE_ACCESS_INBOUND,
      [&](HANDLE pipe) {
        uint8_t chunk[1 << 16];
        DWORD n = 0;
        while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
      },
      use);
  return bytes;
}

void WithEndlessSource(const std::function<void(const std::string& path)>& use) {
  WithNamedPipe(
      PIPE_ACCESS_OUTBOUND,
      [](HANDLE pipe) {
        const std::vector<uint8_t> zeros(1 << 16, 0);
        DWORD written = 0;
        // Ends when a write fails, as it does once the reader has closed its end.
        while (WriteFile(pipe, zeros.data(), DWORD(zeros.size()), &written, nullptr)) {
        }
      },
      use);
}

std::string FullDevice() { return std::string(); }

int64_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) throw LastError("GetProcessMemoryInfo");
  return int64_t(counters.PeakWorkingSetSize);
}

std::set<uint64_t> ThreadIds() {
  // A thread snapshot covers the whole system whatever process id is passed, hence the owner check
  // in the loop.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) throw LastError("CreateToolhelp32Snapshot");
  std::set<uint64_t> ids;
  THREADENTRY32 entry{};
  // Thread32First fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
  CloseHandle(snapshot);
  return ids;
}

std::string ReadOnlyDirectoryMissing() { return "Windows lets programs write into a directory marked read-only"; }

// The C++ library of mingw makes no links, so the system call is made here.
bool MakeSymlink(const std::string& target, const std::string& link, std::string& why) {
  const std::wstring wideLink = Wide(link);
  if (!CreateSymbolicLinkW(wideLink.c_str(), Wide(target).c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    why = "this Windows account may not make symbolic links (error " + std::to_string(GetLastError()) +
          "; it takes the privilege or developer mode)";
    return false;
  }
  if (!IsReparsePoint(wideLink)) {
    why = "CreateSymbolicLinkW said it made a link and made none (Wine's does so)";
    return false;
  }
  return true;
}

// The target is not looked up, so the second argument keeps what it held.
bool IsSymlink(const std::string& path, std::string&) { return IsReparsePoint(Wide(path)); }

}  // namespace test_platform
