// Linked into bench_envcube only: the tool with its vector paths taken from
// the environment variable ENVCUBE_BENCH_ISA (generic, avx2 or avx512; unset:
// the best the CPU has), both the filter's and the BC6H encoder's (generic
// being its baseline path), so that bench/conversion.sh can time the run of a
// narrower machine on one that has a wider one.
#include "bc6h/bc6h.h"
#include "bench/vector_isa_name.h"

#include <cstdio>
#include <cstdlib>

namespace {

nvtt::bc6h::EncoderPath EncoderPathOf(nvtt2::VectorIsa isa) {
  switch (isa) {
    case nvtt2::VectorIsa::Avx512: return nvtt::bc6h::EncoderPath::Avx512;
    case nvtt2::VectorIsa::Avx2: return nvtt::bc6h::EncoderPath::Avx2;
    default: return nvtt::bc6h::EncoderPath::Baseline;
  }
}

struct IsaFromEnvironment {
  IsaFromEnvironment() {
    const char* name = std::getenv("ENVCUBE_BENCH_ISA");
    if (!name) return;
    nvtt2::VectorIsa isa;
    if (!VectorIsaFromName(name, isa)) {
      std::fprintf(stderr, "ENVCUBE_BENCH_ISA=%s: not generic, avx2 or avx512\n", name);
      std::exit(2);
    }
    const nvtt::bc6h::EncoderPath path = EncoderPathOf(isa);
    if (!nvtt::bc6h::HasEncoderPath(path)) {
      std::fprintf(stderr, "ENVCUBE_BENCH_ISA=%s: this CPU has no such path\n", name);
      std::exit(2);
    }
    nvtt2::setCosinePowerIsa(isa);
    nvtt::bc6h::SelectEncoderPath(path);
  }
} g_isaFromEnvironment;

}  // namespace
