// What some tests need of the operating system, behind one header: each
// platform implements it in a file of its own. Where a platform lacks a
// feature, its function says so, and the test skips with the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace test_platform {

// The id of this process, for file names that two test runs must not share.
int ProcessId();

// A new, empty directory in the system's temporary directory, its name
// starting with prefix; the path is UTF-8.
std::string MakeTempDir(const std::string& prefix);

// A temporary directory for the life of the object, removed with its contents.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix) : m_path(MakeTempDir(prefix)) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(m_path), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// A pipe that the code under test opens by its path, as it would a file, while
// a thread of the test serves the other end: a FIFO on Linux, a named pipe on
// Windows. FeedPipe writes bytes into it for a reader that use opens, and
// closes it; DrainPipe returns what a writer that use opens wrote.
void FeedPipe(const std::vector<uint8_t>& bytes, const std::function<void(const std::string& path)>& use);
std::vector<uint8_t> DrainPipe(const std::function<void(const std::string& path)>& use);
// Runs use(path) on a source whose reads never end: /dev/zero on Linux, a
// pipe fed with zeros until its reader closes it on Windows.
void WithEndlessSource(const std::function<void(const std::string& path)>& use);

// A device that accepts an open and fails every write ("/dev/full"); empty
// where the platform has none (Windows).
std::string FullDevice();

// The most memory the process has held resident so far, in bytes.
int64_t PeakResidentBytes();

// The ids of the process's threads.
std::set<uint64_t> ThreadIds();

// Why a directory without write permission takes new files here, or "" when
// it refuses them, as the tests of unwritable outputs need.
std::string ReadOnlyDirectoryMissing();

// Makes `link` a symbolic link to `target`; false, with the reason in `why`,
// where this system or account cannot.
bool MakeSymlink(const std::string& target, const std::string& link, std::string& why);

// Whether `path` is itself a symbolic link. `target` gets what it points to
// where the platform reads that (Linux); elsewhere it is left empty.
bool IsSymlink(const std::string& path, std::string& target);

}  // namespace test_platform
