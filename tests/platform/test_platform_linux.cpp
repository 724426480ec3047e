/*
 * Gives tests their process facts, temporary directories, pipes and links through Linux system
 * calls, /proc and /dev. The pipe helpers hand a path to the caller's use function, which runs on
 * the calling thread while a second thread opens the other end of the FIFO. WithFifo joins that
 * thread before it returns, so DrainPipe can return the bytes that thread stored without a lock.
 */
#include "tests/platform/test_platform.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace test_platform {

int ProcessId() { return static_cast<int>(::getpid()); }

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the six X in place and makes the directory, so pattern holds the finished
  // name when it is returned.
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  return pattern;
}

namespace {
// Runs use(path) on a FIFO in a directory of its own while serve(path) runs
// on another thread; the FIFO's opens wait for each other.
void WithFifo(const std::function<void(const std::string&)>& serve, const std::function<void(const std::string&)>& use) {
  const TempDir dir("fifo_");
  const std::string path = dir.file("pipe");
  if (mkfifo(path.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo " + path);
  std::thread server([&] { serve(path); });
  use(path);
  server.join();
}
}  // namespace

void FeedPipe(const std::vector<uint8_t>& bytes, const std::function<void(const std::string& path)>& use) {
  WithFifo(
      [&](const std::string& path) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      },
      use);
}

std::vector<uint8_t> DrainPipe(const std::function<void(const std::string& path)>& use) {
  std::vector<uint8_t> bytes;
  WithFifo(
      [&](const std::string& path) {
        // Reading ends when no writer holds the FIFO open any more, so use has to open and close
        // it for the join to come.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
      },
      use);
  return bytes;
}

void WithEndlessSource(const std::function<void(const std::string& path)>& use) { use("/dev/zero"); }

std::string FullDevice() { return "/dev/full"; }

int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux counts ru_maxrss in units of 1024 bytes: a value of 2000 gives 2048000.
  return int64_t(usage.ru_maxrss) * 1024;
}

std::set<uint64_t> ThreadIds() {
  std::set<uint64_t> ids;
  // Entries of /proc/self/task are named by thread id in decimal.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(std::stoull(entry.path().filename().string()));
  return ids;
}

std::string ReadOnlyDirectoryMissing() { return ::geteuid() == 0 ? "root writes into read-only directories" : ""; }

bool MakeSymlink(const std::string& target, const std::string& link, std::string& why) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  why = error.message();
  return !error;
}

bool IsSymlink(const std::string& path, std::string& target) {
  // symlink_status looks at the link itself, so a dangling link counts too; target is written only
  // for a link.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path))) return false;
  target = std::filesystem::read_symlink(path).string();
  return true;
}

}  // namespace test_platform
