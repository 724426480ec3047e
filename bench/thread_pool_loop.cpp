// Overhead of the parallel loop: posting and waiting for 1,000 rows of
// trivial work, by grain. A grain of 1,000 runs on the calling thread and
// gives the floor; per_task is the wall time per posted task.
#include "Lib/Util/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 1000;

void BM_LoopTrivialRows(benchmark::State& state) {
  const int grain = static_cast<int>(state.range(0));
  ThreadPool& pool = GetThreadPool();
  std::vector<float> rows(kRows);
  for (auto _ : state) {
    pool.Loop(
        [&](int begin, int end) {
          for (int i = begin; i < end; ++i) rows[i] = static_cast<float>(i) * 0.5f;
        },
        kRows, grain);
    benchmark::DoNotOptimize(rows.data());
    benchmark::ClobberMemory();
  }
  const int tasks = grain >= kRows ? 1 : (kRows + grain - 1) / grain;
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["tasks"] = tasks;
  state.counters["per_task"] =
      benchmark::Counter(tasks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoopTrivialRows)->Arg(1)->Arg(8)->Arg(64)->Arg(kRows)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
