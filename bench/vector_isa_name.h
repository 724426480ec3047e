// The filter's vector paths by the names the benchmarks take.
#pragma once

#include "src/cubemap/cosine_power_filter.h"

#include <cstring>

// False for a name that is none of "generic", "avx2", "avx512".
inline bool VectorIsaFromName(const char* name, nvtt2::VectorIsa& isa) {
  if (!std::strcmp(name, "generic")) isa = nvtt2::VectorIsa::Generic;
  else if (!std::strcmp(name, "avx2")) isa = nvtt2::VectorIsa::Avx2;
  else if (!std::strcmp(name, "avx512")) isa = nvtt2::VectorIsa::Avx512;
  else return false;
  return true;
}
