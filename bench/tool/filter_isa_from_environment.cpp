// Linked into bench_envcube only: the tool with its filter's vector path
// taken from the environment variable ENVCUBE_BENCH_ISA (generic, avx2 or
// avx512; unset: the best the CPU has), so that bench/conversion.sh can time
// each path on one machine.
#include <cstdlib>
#include <cstring>

#include "src/cubemap/cosine_power_filter.h"

namespace {

struct FilterIsaFromEnvironment {
  FilterIsaFromEnvironment() {
    const char* isa = std::getenv("ENVCUBE_BENCH_ISA");
    if (!isa) return;
    nvtt2::setCosinePowerIsa(!std::strcmp(isa, "generic") ? nvtt2::VectorIsa::Generic
                             : !std::strcmp(isa, "avx2")  ? nvtt2::VectorIsa::Avx2
                                                          : nvtt2::VectorIsa::Avx512);
  }
} g_filterIsaFromEnvironment;

}  // namespace
