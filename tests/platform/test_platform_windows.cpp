#include "tests/platform/test_platform.h"

#include <windows.h>

#include <filesystem>

namespace test_platform {

namespace {

// UTF-8 to UTF-16; a path's conversion is exactly that on Windows.
std::wstring Wide(const std::string& text) { return std::filesystem::u8path(text).wstring(); }

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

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

bool IsSymlink(const std::string& path, std::string&) { return IsReparsePoint(Wide(path)); }

}  // namespace test_platform
