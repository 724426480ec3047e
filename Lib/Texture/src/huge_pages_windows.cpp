// Windows: large pages need a privilege that users do not hold; nothing to ask.
#include "huge_pages.h"

namespace nvtt {

void adviseHugePages(void*, size_t) {}

}  // namespace nvtt
