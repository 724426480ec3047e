// File and directory functions over Boost.Filesystem.
//
// Paths are byte strings, passed to the file system unchanged. A missing
// directory throws io::FileNotFoundException and a file that does not open
// io::OpenException, with the path and nothing printed on standard output;
// other file-system errors print the exception report to standard output and
// throw io::ReadException "Filesystem error" or io::IOException "Filesystem
// write error". Every exception carries the path as the caller passed it.
#pragma once

#include "Lib/Util/io/io_exceptions.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace io {
// Creates the missing directories above the last element of path (never that
// element itself). A bare name has no parent and fails.
void CreateParentDirectories(const std::string& path);

// Bytes of every regular file below dir; sockets, FIFOs and devices count 0.
std::int64_t GetDirectorySizeRecursive(const std::string& dir);

// Files (anything but directories) in dir, in the walk's order. An ext that is
// not empty must equal the extension exactly, dot included (".lua").
std::vector<boost::filesystem::path> GetFilesFromDir(const std::string& dir, bool recursive, const std::string& ext);

// The same names as generic strings, relative to dir unless fullPath.
std::vector<std::string> GetFileNamesFromDir(std::string dir, bool recursive, const std::string& ext, bool fullPath);

// Sub-directories of dir (not recursive): names only, or dir joined with them.
std::vector<std::string> GetSubDirs(const std::string& dir, bool namesOnly);

// The whole file. A path that does not open as a file (a directory among
// them) writes "File not found: \"path\"" to standard error and throws
// io::OpenException; a file that reads short throws io::ReadException.
std::vector<char> ReadToEnd(const std::string& path);
}  // namespace io
