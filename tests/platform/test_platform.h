// What some tests need of the operating system, behind one header: each
// platform implements it in a file of its own. Where a platform lacks a
// feature, its function says so, and the test skips with the reason.
#pragma once

#include <string>

namespace test_platform {

// The id of this process, for file names that two test runs must not share.
int ProcessId();

}  // namespace test_platform
