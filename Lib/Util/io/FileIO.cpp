/*
 * Walks directories, creates parent directories and loads whole files through Boost.Filesystem,
 * turning a caught filesystem_error into the library's own exceptions. Each such handler prints
 * the report while that error is still the current one, then throws with the path attached. The
 * checks for a missing directory stand before the try blocks, so they print no report. The
 * functions share no state: a result is a snapshot of the disk, which may change during or after
 * the call.
 */
#include "Lib/Util/io/FileIO.h"

#include "Lib/Core/exc_report.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <iostream>
#include <utility>

namespace fs = boost::filesystem;
using error_infos::ErrorMessage;
using error_infos::io::FileName;

namespace io {
namespace {
const char* const kReadError = "Filesystem error";
const char* const kWriteError = "Filesystem write error";

// Called in the handler of a caught filesystem_error, before the own exception is thrown.
void PrintReport() { std::cout << exc_util::GetUnhandledExceptionReport().text << std::endl; }
}  // namespace

// For "a/b/c.txt" this makes "a" and "a/b". Directories that already exist are no error.
void CreateParentDirectories(const std::string& path) {
  try {
    fs::create_directories(fs::path(path).parent_path());
  } catch (const fs::filesystem_error&) {
    PrintReport();
    THROW_WITH_LOCATION(IOException() << FileName(path) << ErrorMessage(kWriteError));
  }
}

std::int64_t GetDirectorySizeRecursive(const std::string& dir) {
  try {
    std::int64_t size = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(dir))) {
      // status follows symbolic links, so a link to a file counts its target's bytes. A linked
      // directory is skipped here, and the walk does not descend into it by default.
      const fs::file_status status = fs::status(entry.path());
      // Sockets, FIFOs and devices hold no bytes of their own; file_size refuses them.
      if (fs::is_directory(status) || fs::is_other(status)) continue;
      size += static_cast<std::int64_t>(fs::file_size(entry.path()));
    }
    return size;
  } catch (const fs::filesystem_error&) {
    PrintReport();
    THROW_WITH_LOCATION(ReadException() << FileName(dir) << ErrorMessage(kReadError));
  }
}

std::vector<fs::path> GetFilesFromDir(const std::string& dir, bool recursive, const std::string& ext) {
  const fs::path root(dir);
  if (!fs::exists(root)) THROW_WITH_LOCATION(FileNotFoundException() << FileName(dir));
  try {
    std::vector<fs::path> files;
    // The filter only decides what is kept; a recursive walk still descends into the directories
    // it drops. The extension starts at the last dot: "a.tar.gz" matches ".gz", not ".tar.gz".
    auto add = [&](const fs::path& path) {
      if (fs::is_directory(fs::status(path))) return;
      if (!ext.empty() && path.extension().compare(ext) != 0) return;
      files.push_back(path);
    };
    if (recursive) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) add(entry.path());
    } else {
      for (const fs::directory_entry& entry : fs::directory_iterator(root)) add(entry.path());
    }
    return files;
  } catch (const fs::filesystem_error&) {
    PrintReport();
    THROW_WITH_LOCATION(ReadException() << FileName(dir) << ErrorMessage(kReadError));
  }
}

std::vector<std::string> GetFileNamesFromDir(std::string dir, bool recursive, const std::string& ext, bool fullPath) {
  LIB_ASSERT(!dir.empty());
  // Only '/' separates here: a trailing backslash is part of the name.
  if (dir.back() != '/') dir += '/';
  const std::vector<fs::path> files = GetFilesFromDir(dir, recursive, ext);
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const fs::path& file : files) {
    std::string name = file.generic_string();
    // Entries start with dir as it was given to the walk, so cutting dir.size() characters leaves
    // the relative part: with "maps/", "maps/a/b.lua" loses 5 and gives "a/b.lua". Without the
    // added slash the name would begin with '/'.
    names.push_back(fullPath ? std::move(name) : name.substr(dir.size()));
  }
  return names;
}

std::vector<std::string> GetSubDirs(const std::string& dir, bool namesOnly) {
  const fs::path root(dir);
  if (!fs::exists(root)) THROW_WITH_LOCATION(FileNotFoundException() << FileName(dir));
  try {
    std::vector<std::string> dirs;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
      // Links to directories are listed too, since status looks at the target.
      if (!fs::is_directory(fs::status(entry.path()))) continue;
      dirs.push_back(namesOnly ? entry.path().filename().generic_string() : entry.path().generic_string());
    }
    return dirs;
  } catch (const fs::filesystem_error&) {
    PrintReport();
    THROW_WITH_LOCATION(ReadException() << FileName(dir) << ErrorMessage(kReadError));
  }
}

std::vector<char> ReadToEnd(const std::string& path) {
  const fs::path file(path);
  // Opening at the end lets tellg give the size; binary mode keeps the bytes untranslated.
  fs::ifstream in(file, std::ios::in | std::ios::binary | std::ios::ate);
  boost::system::error_code ignored;
  // A directory opens for reading here, with an end position of 2^63-1 on ext4.
  if (!in.is_open() || fs::is_directory(file, ignored)) {
    std::cerr << "File not found: \"" << path << "\"" << std::endl;
    THROW_WITH_LOCATION(OpenException() << FileName(path));
  }
  const std::streamoff size = in.tellg();
  // tellg reports failure as -1, which the cast below would turn into a huge allocation.
  if (size < 0) THROW_WITH_LOCATION(ReadException() << FileName(path) << ErrorMessage(kReadError));
  std::vector<char> data(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(data.data(), size);
  // A file that shrank meanwhile, or one whose size is a guess (/sys), reads short.
  if (in.gcount() != size) THROW_WITH_LOCATION(ReadException() << FileName(path) << ErrorMessage(kReadError));
  return data;
}
}  // namespace io
