#include "tests/platform/test_platform.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace test_platform {

int ProcessId() { return static_cast<int>(::getpid()); }

std::string ReadOnlyDirectoryMissing() { return ::geteuid() == 0 ? "root writes into read-only directories" : ""; }

bool MakeSymlink(const std::string& target, const std::string& link, std::string& why) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  why = error.message();
  return !error;
}

bool IsSymlink(const std::string& path, std::string& target) {
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path))) return false;
  target = std::filesystem::read_symlink(path).string();
  return true;
}

}  // namespace test_platform
