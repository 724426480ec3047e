#include "tests/platform/test_platform.h"

#include <unistd.h>

namespace test_platform {

int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace test_platform
