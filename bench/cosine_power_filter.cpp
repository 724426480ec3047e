// Filters the six radiance levels (512 at p = 1e5 down to 16 at p = 1) of one
// 1024 cube and prints wall and CPU time per level and in total.
//
//   bench_cosine_power_filter [--exact] [--pair] [--level L] [--threads N] [--isa generic|avx2|avx512]
//                             [--edge E] [cube.dds [mip]]
//
// Without a file the cube is a synthetic sky of edge E (1024 unless given).
// --exact times the bit-exact bounded scan instead of the vector path.
// --pair filters the cube and a copy clamped to [0, 5] in one pass, as the
// conversion makes its two radiance cubes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "Lib/Util/ThreadPool.h"
#include "bench/vector_isa_name.h"
#include "src/cubemap/cosine_power_filter.h"

using namespace nvtt2;

namespace {

// Only differences between two readings are used. The process CPU clock adds up the time of all
// threads, so with a pool it can run ahead of the wall clock.
double seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The sun's axis (0.48, 0.6, 0.64) has length 1, so for a unit d the exponent is 400 (cos - 1):
// sun is 2000 on the axis and about 270 at 0.1 radian from it. The gradients outweigh the noise of
// at most 0.05, which keeps every colour positive; red is lowest at 0.4 - 0.3 - 0.05 = 0.05.
CubeSurface syntheticSky(uint32_t edge) {
  CubeSurface cube;
  cube.body()->allocate(edge);
  for (int f = 0; f < 6; f++) {
    float* plane[4];
    for (int c = 0; c < 4; c++) plane[c] = cube.face(f).channel(c);
    for (uint32_t y = 0; y < edge; y++)
      for (uint32_t x = 0; x < edge; x++) {
        const Vector3 d = texelDirection(f, x, y, edge, EdgeFixup_None);
        const float sun = 2000.0f * std::exp(400.0f * (0.48f * d.x + 0.6f * d.y + 0.64f * d.z - 1.0f));
        const float noise = 0.05f * std::sin(37.0f * d.x) * std::sin(23.0f * d.z);
        const size_t i = size_t(y) * edge + x;
        plane[0][i] = 0.4f + 0.3f * d.y + noise + sun;
        plane[1][i] = 0.5f + 0.3f * d.y + noise + 0.9f * sun;
        plane[2][i] = 0.7f + 0.2f * d.y + noise + 0.7f * sun;
        plane[3][i] = 1.0f;
      }
  }
  return cube;
}

}  // namespace

// Returns 1 when the cube cannot be loaded and 2 for an unknown instruction set. The arguments are
// read in full before any work starts, so their order matters only for the file and its mip.
int main(int argc, char** argv) {
  CosinePowerPath path = CosinePowerPath::Fast;
  // Zero keeps the shared pool; a positive count gets a pool of its own.
  int threads = 0;
  const char* file = nullptr;
  int mip = 0;
  // Zero runs all six levels.
  int onlyLevel = 0;
  uint32_t edge = 1024;
  bool pair = false;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--exact")) {
      path = CosinePowerPath::Exact;
    } else if (!std::strcmp(argv[i], "--pair")) {
      pair = true;
    } else if (!std::strcmp(argv[i], "--level") && i + 1 < argc) {
      onlyLevel = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--edge") && i + 1 < argc) {
      edge = uint32_t(std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--isa") && i + 1 < argc) {
      VectorIsa isa;
      if (!VectorIsaFromName(argv[++i], isa)) {
        // The index already stands on the option's value here, so the message shows the rejected
        // name.
        std::fprintf(stderr, "--isa %s: not generic, avx2 or avx512\n", argv[i]);
        return 2;
      }
      setCosinePowerIsa(isa);
    } else if (!file) {
      file = argv[i];
    } else {
      mip = std::atoi(argv[i]);
    }
  }

  CubeSurface source;
  if (file) {
    if (!source.load(file, mip)) {
      std::printf("failed to load %s\n", file);
      return 1;
    }
  } else {
    source = syntheticSky(edge);
  }
  CubeSurface clamped;
  if (pair) {
    clamped = source;
    // Detached before the clamp, which must not reach the texels of source: the pair needs both
    // the full range and the limited one. Alpha is left as it is.
    clamped.detach();
    for (int f = 0; f < 6; f++)
      for (int c = 0; c < 3; c++) clamped.face(f).clamp(c, 0.0f, 5.0f);
  }
  const unsigned base = unsigned(source.edgeLength());
  // Declared before pairFilter, which is handed this pool, so that the filter is destroyed first
  // and the pool after it.
  std::unique_ptr<ThreadPool> ownPool;
  if (threads > 0) ownPool.reset(new ThreadPool("bench pool", threads));
  ThreadPool& pool = ownPool ? *ownPool : GetThreadPool();
  // Indexed by the numeric value of the active instruction set, so the names have to stay in the
  // order of that enum.
  const char* isaName[] = {"best", "generic", "avx2", "avx512"};
  std::printf("source %u%s, path %s, isa %s, %s\n", base, pair ? " and its clamped copy" : "",
              path == CosinePowerPath::Exact ? "exact" : "fast",
              isaName[int(activeCosinePowerIsa())], threads > 0 ? (std::to_string(threads) + " threads").c_str()
                                                                : "Main Pool");

  double t0 = seconds(CLOCK_MONOTONIC), c0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
  // Built in a step of its own so that its cost shows separately; it is not part of the total
  // printed at the end.
  source.body()->allocateTexelTable();
  double t1 = seconds(CLOCK_MONOTONIC), c1 = seconds(CLOCK_PROCESS_CPUTIME_ID);
  std::printf("texel table: %.3f s wall, %.3f s CPU\n", t1 - t0, c1 - c0);

  std::unique_ptr<CosinePowerFilterPair> pairFilter;
  // One filter object serves all the levels. Its construction falls between the clock readings and
  // is counted in no level.
  if (pair) pairFilter.reset(new CosinePowerFilterPair(source, clamped, pool, path));
  unsigned size = base;
  double wall = 0, cpu = 0;
  for (int level = 1; level <= 6; level++) {
    // Halved before the skip below, so a single chosen level still gets its proper size: level 3
    // of a 1024 cube is 128.
    size /= 2;
    const float power = radianceCosinePower(level);
    if (onlyLevel && level != onlyLevel) continue;
    const double w0 = seconds(CLOCK_MONOTONIC), p0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    // In pair mode the timed call filters both cubes, though only the first result is kept for the
    // printed texel.
    const CubeSurface level_ = pair ? pairFilter->filter(size, power, EdgeFixup_None)[0]
                                    : cosinePowerFilter(source, size, power, EdgeFixup_None, pool, path);
    const double w1 = seconds(CLOCK_MONOTONIC), p1 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    wall += w1 - w0;
    cpu += p1 - p0;
    // The rate counts the output texels of one cube, also in pair mode: 6 x 512 x 512, about 1.57
    // million, for level 1 of a 1024 cube. The centre value of face 4 lets runs with different
    // paths or instruction sets be compared by eye.
    std::printf("level %d: %4u at p = %-8g %8.3f s wall %8.3f s CPU  (%.2f Mtexel/s; z_pos centre %g)\n", level, size,
                power, w1 - w0, p1 - p0, 6.0 * size * size / (w1 - w0) * 1e-6,
                level_.face(4).channel(0)[(size / 2) * size + size / 2]);
  }
  std::printf("six levels: %.3f s wall, %.3f s CPU\n", wall, cpu);
  return 0;
}
