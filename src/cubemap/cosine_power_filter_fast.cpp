// The vectorised evaluation of the cosine-power filter: its lobe, and the
// choice of its kernel (cosine_power_kernel_*.cpp) at run time.
#include <atomic>

#include "src/cubemap/cosine_power_filter.h"
#include "src/cubemap/cosine_power_lobe.h"

namespace nvtt2 {

namespace {

// Picks one of three kernel builds by CPU features and keeps the choice in one atomic that every
// call shares. A filtering call builds its lobe, attaches the colours, turns the run-time set
// count into a template argument and then switches on the stored choice. The choice is resolved on
// first use unless a path was set before.
VectorIsa bestIsa() {
  __builtin_cpu_init();
  // Tested first, so a CPU with AVX2 but no FMA gets Generic.
  if (!__builtin_cpu_supports("fma")) return VectorIsa::Generic;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl"))
    return VectorIsa::Avx512;
  if (__builtin_cpu_supports("avx2")) return VectorIsa::Avx2;
  return VectorIsa::Generic;
}

// Best here means not yet resolved; bestIsa never returns it, so the setter always replaces it.
std::atomic<VectorIsa> g_isa{VectorIsa::Best};

}  // namespace

// Forcing Avx512 where bestIsa gives Avx2 stores Avx2; Generic is kept on any CPU.
void setCosinePowerIsa(VectorIsa isa) {
  const VectorIsa best = bestIsa();
  // A forced path the CPU lacks falls back to the best one it has.
  if (isa == VectorIsa::Best || (isa == VectorIsa::Avx512 && best != VectorIsa::Avx512) ||
      (isa == VectorIsa::Avx2 && best == VectorIsa::Generic))
    isa = best;
  g_isa.store(isa);
}

VectorIsa activeCosinePowerIsa() {
  if (g_isa.load() == VectorIsa::Best) setCosinePowerIsa(VectorIsa::Best);
  return g_isa.load();
}

namespace {

template <int Sets>
void filterDirectionsOnPath(const CubeSurface::Private& source, const Lobe& lobe, const Vector3* dirs,
                            Vector3* results, unsigned count) {
  switch (activeCosinePowerIsa()) {
    case VectorIsa::Avx512: isa_avx512::filterDirections<Sets>(source, lobe, dirs, results, count); break;
    case VectorIsa::Avx2: isa_avx2::filterDirections<Sets>(source, lobe, dirs, results, count); break;
    default: isa_baseline::filterDirections<Sets>(source, lobe, dirs, results, count); break;
  }
}

}  // namespace

void filterDirectionsFast(const CubeSurface::Private& source, const PaddedColours& colours, const Vector3* dirs,
                          Vector3* results, unsigned count, float coneAngle, float cosinePower) {
  Lobe lobe = makeLobe(coneAngle, cosinePower);
  // makeLobe leaves this null, so it must be set before dispatch.
  lobe.colours = &colours;
  // With two sets, results needs room for 2 * count colours.
  if (colours.sets() == 2) filterDirectionsOnPath<2>(source, lobe, dirs, results, count);
  else filterDirectionsOnPath<1>(source, lobe, dirs, results, count);
}

}  // namespace nvtt2
