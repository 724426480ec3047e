// What some tests need of the operating system, behind one header: each
// platform implements it in a file of its own. Where a platform lacks a
// feature, its function says so, and the test skips with the reason.
#pragma once

#include <string>

namespace test_platform {

// The id of this process, for file names that two test runs must not share.
int ProcessId();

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
