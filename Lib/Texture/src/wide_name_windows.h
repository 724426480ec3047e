// Windows: a UTF-8 name as the wide-character API takes it; empty when the
// name is not valid UTF-8 (or is empty), which opens nothing.
#pragma once

#include <string>

namespace nvtt {

std::wstring wideName(const char* utf8);

}  // namespace nvtt
