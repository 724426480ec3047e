// Cube-map work started from tasks of the "Sim Pool", which serves every
// thread but the main one, its own workers included: the loops inside post
// to the pool whose workers are all waiting in those tasks.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Lib/Util/ThreadPool.h"
#include "src/cubemap/cube_surface.h"
#include "tests/src/cubemap/cube_test_util.h"

using namespace nvtt2;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kTableEdge = 13;
constexpr int kLoopLength = 50;

bool sameTable(const TexelTable& a, const TexelTable& b) {
  for (int f = 0; f < 6; f++)
    for (uint32_t y = 0; y < kTableEdge; y++)
      for (uint32_t x = 0; x < kTableEdge; x++) {
        const Vector3 da = a.direction(f, x, y), db = b.direction(f, x, y);
        if (std::memcmp(&da, &db, sizeof da) != 0 || a.solidAngle(f, x, y) != b.solidAngle(f, x, y)) return false;
      }
  return true;
}

// What one task does: a loop, a texel table and a filtering, each on the pool
// that GetThreadPool gives the worker, its own. Returns what went wrong, or null.
const char* cubeWorkOnAWorker(const TexelTable& expectedTable) {
  std::vector<int> hits(kLoopLength, 0);
  GetThreadPool().Loop(
      [&](int begin, int end) {
        for (int i = begin; i < end; i++) hits[i]++;
      },
      kLoopLength, 3);
  if (hits != std::vector<int>(kLoopLength, 1)) return "the loop did not cover its range once";
  if (!sameTable(TexelTable(kTableEdge), expectedTable)) return "the texel table differs from the main thread's";
  const CubeSurface filtered = cube_test::constantCube(8, 0.5f, 1.0f, 2.0f).cosinePowerFilter(4, 10.0f, EdgeFixup_None);
  for (int f = 0; f < 6; f++)
    for (int i = 0; i < 16; i++)
      if (std::fabs(filtered.face(f).channel(2)[i] - 2.0f) > 1e-5f) return "the filtered constant cube is not constant";
  return nullptr;
}

int simPoolWorkers() { return SimPoolThreadCount(int(std::thread::hardware_concurrency())); }

// Occupies every worker of the "Sim Pool" with one task each, then lets all of
// them start their work. Ends the process: 0 when all finished correctly.
void runOnEverySimPoolWorker() {
  const TexelTable expectedTable(kTableEdge);
  const int workers = simPoolWorkers();
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  std::vector<std::future<const char*>> outcomes;
  std::thread([&] {
    ThreadPool& sim = GetThreadPool();
    for (int t = 0; t < workers; t++) {
      outcomes.push_back(sim.Enqueue([&]() -> const char* {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        changed.notify_all();
        if (!changed.wait_for(lock, 30s, [&] { return arrived == workers; })) return "the workers never all met";
        lock.unlock();
        return cubeWorkOnAWorker(expectedTable);
      }));
    }
  }).join();
  // A generous limit (sanitizer builds are slow): the work itself takes milliseconds.
  for (auto& outcome : outcomes) {
    if (outcome.wait_for(60s) != std::future_status::ready) {
      std::fprintf(stderr, "FAILED: the work locked the pool\n");
      std::_Exit(2);  // the locked workers cannot be joined at exit
    }
    if (const char* failure = outcome.get()) {
      std::fprintf(stderr, "FAILED: %s\n", failure);
      std::_Exit(1);
    }
  }
  std::fprintf(stderr, "all %d workers finished\n", workers);
  std::_Exit(0);
}

TEST(PoolWorkerDeathTest, CubeWorkFromEverySimPoolWorkerFinishes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runOnEverySimPoolWorker(), testing::ExitedWithCode(0),
              "all " + std::to_string(simPoolWorkers()) + " workers finished");
}

}  // namespace
