// Linked into bench_envcube only: the tool with its filter's vector path
// taken from the environment variable ENVCUBE_BENCH_ISA (generic, avx2 or
// avx512; unset: the best the CPU has), so that bench/conversion.sh can time
// each path on one machine.
#include "bench/vector_isa_name.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct FilterIsaFromEnvironment {
  FilterIsaFromEnvironment() {
    const char* name = std::getenv("ENVCUBE_BENCH_ISA");
    if (!name) return;
    nvtt2::VectorIsa isa;
    if (!VectorIsaFromName(name, isa)) {
      std::fprintf(stderr, "ENVCUBE_BENCH_ISA=%s: not generic, avx2 or avx512\n", name);
      std::exit(2);
    }
    nvtt2::setCosinePowerIsa(isa);
  }
} g_filterIsaFromEnvironment;

}  // namespace
