#include "tests/platform/test_platform.h"

#include <windows.h>

namespace test_platform {

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

}  // namespace test_platform
