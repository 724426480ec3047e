#include "Lib/Util/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/Util/thread_start_failure.h"
#include "tests/platform/test_platform.h"

namespace {
using namespace std::chrono_literals;

class FailThreadStartsAfter {
 public:
  explicit FailThreadStartsAfter(int starts) { thread_start_failure::FailAfter(starts); }
  ~FailThreadStartsAfter() { thread_start_failure::FailAfter(-1); }
};

struct Chunk {
  int begin;
  int end;
  bool operator==(const Chunk& o) const { return begin == o.begin && end == o.end; }
  bool operator<(const Chunk& o) const { return begin < o.begin; }
};

std::ostream& operator<<(std::ostream& os, const Chunk& c) {
  return os << "[" << c.begin << ", " << c.end << ")";
}

// Counts arrivals; lets a task wait for others without hanging a broken test.
class Arrivals {
 public:
  void Arrive() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    m_changed.notify_all();
  }
  // The count is never reset, so arrivals before the wait are included. The result is false if the
  // limit passes first.
  bool WaitFor(int count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_count >= count; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

// Runs fn on a thread of its own; false when it has not finished in time (the
// thread is then left behind, the test has failed anyway).
bool FinishesWithin(std::chrono::milliseconds limit, std::function<void()> fn) {
  // The promise is shared with the detached thread, which may still use it after this function has
  // returned on a timeout. A future obtained from a promise does not block in its destructor,
  // unlike one from std::async.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([fn = std::move(fn), done] {
    fn();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

int HardwareThreads() {
  return static_cast<int>(std::thread::hardware_concurrency());
}

TEST(PoolThreadCountTest, FollowsHardwareThreads) {
  struct Case {
    int hardware, main, sim, mainLoopHelpers;
  };
  const Case cases[] = {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 0},  {3, 2, 1, 0},
                        {4, 3, 2, 0}, {8, 6, 4, 1}, {15, 11, 7, 3}, {16, 12, 8, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(MainPoolThreadCount(c.hardware), c.main) << "n = " << c.hardware;
    EXPECT_EQ(SimPoolThreadCount(c.hardware), c.sim) << "n = " << c.hardware;
    EXPECT_EQ(MainPoolLoopHelperCount(c.hardware), c.mainLoopHelpers) << "n = " << c.hardware;
  }
  // Large counts must not overflow the product.
  EXPECT_EQ(MainPoolThreadCount(INT_MAX), INT_MAX / 4 * 3 + 2);
}

TEST(ThreadPoolTest, RejectsFewerThanOneWorker) {
  for (int numThreads : {0, -1}) {
    EXPECT_THROW(ThreadPool("Test Pool", numThreads), AssertException) << numThreads;
  }
}

TEST(ThreadPoolTest, WorkerThatFailsToStartIsRethrownAfterTheOthersAreJoined) {
  // Two workers start, the third fails: had the two been left running, the
  // unwinding constructor would have terminated the process.
  {
    FailThreadStartsAfter failure(2);
    try {
      ThreadPool pool("Test Pool", 4);
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
    }
  }
  ThreadPool pool("Test Pool", 2);
  std::atomic<int> covered{0};
  pool.Loop([&](int begin, int end) { covered += end - begin; }, 8, 1);
  EXPECT_EQ(covered, 8);
}

TEST(ThreadPoolTest, RunsAsManyTasksAtOnceAsItHasWorkers) {
  ThreadPool pool("Test Pool", 3);
  Arrivals arrivals;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<bool> allMet{true};
  pool.Loop(
      [&](int, int) {
        arrivals.Arrive();
        // Each task waits until all three have arrived, so with fewer than three running at once
        // the waits time out and allMet becomes false.
        if (!arrivals.WaitFor(3)) allMet = false;
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
      },
      3, 1);
  EXPECT_TRUE(allMet) << "the three tasks never ran together";
  EXPECT_EQ(threads.size(), 3u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(ThreadPoolTest, DestroyedPoolRunsEveryQueuedTask) {
  std::atomic<int> ran{0};
  {
    ThreadPool pool("Test Pool", 1);
    // The first task holds the only worker, so the rest are still queued when
    // the destructor starts.
    pool.Enqueue([] { std::this_thread::sleep_for(50ms); });
    for (int i = 0; i < 50; ++i) pool.Enqueue([&ran] { ++ran; });
  }
  EXPECT_EQ(ran, 50);
}

TEST(ThreadPoolTest, IdlePoolShutsDownPromptly) {
  // Liveness, not speed: workers must return once the guard is released
  // instead of waiting on an empty queue.
  auto* pool = new ThreadPool("Test Pool", 4);
  // The deletion runs on another thread so that a pool that hangs can be left behind; a local pool
  // would block the test in its own destructor.
  EXPECT_TRUE(FinishesWithin(2s, [pool] { delete pool; }));
}

// Builds both pools in a process of its own, so that no earlier test has
// created them, and reports failures through the exit status.
std::atomic<int> g_queuedAtExitRan{0};

// _Exit ends the child at once with status 1, without running destructors or exit handlers that
// could wait on the pools. The parent then sees the wrong exit code.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    std::_Exit(1);
  }
}

// Threads started are counted as ids of the process's threads that were not
// there before: a thread just joined can stay listed for a moment after its
// join returns, which made a plain count come out one short.
int ThreadsStartedSince(const std::set<uint64_t>& before) {
  int started = 0;
  for (uint64_t id : test_platform::ThreadIds()) started += before.count(id) == 0 ? 1 : 0;
  return started;
}

ThreadPool* FirstCallOnOtherThread() {
  ThreadPool* sim = nullptr;
  std::thread([&] {
    Require(!IsMainThread(), "another thread counts as the main thread");
    const std::set<uint64_t> before = test_platform::ThreadIds();
    sim = &GetThreadPool();
    Require(ThreadsStartedSince(before) == SimPoolThreadCount(HardwareThreads()),
            "the first call on another thread started other than the Sim Pool's workers");
    Require(&GetThreadPool() == sim, "another call on the same thread gave another pool");
  }).join();
  return sim;
}

ThreadPool* FirstCallOnMainThread() {
  Require(IsMainThread(), "the main thread is not recognised");
  const std::set<uint64_t> before = test_platform::ThreadIds();
  ThreadPool* main = &GetThreadPool();
  Require(ThreadsStartedSince(before) == MainPoolThreadCount(HardwareThreads()),
          "the first call on the main thread started other than the Main Pool's workers");
  Require(&GetThreadPool() == main, "another call on the main thread gave another pool");
  return main;
}

// Runs in the child process and never returns; the exit status and the text on stderr carry the
// result. Both creation orders are covered, since neither pool may depend on the other having been
// made first.
void ExerciseGlobalPools(bool otherThreadFirst) {
  // Registered before the pools exist, so it runs after they are destroyed.
  std::atexit([] { std::fprintf(stderr, "queued tasks run at exit: %d\n", g_queuedAtExitRan.load()); });
  // Some runtimes (thread sanitizer) start a helper thread on the first
  // thread start; let that happen before threads are counted.
  std::thread([] {}).join();
  ThreadPool* sim = nullptr;
  ThreadPool* main = nullptr;
  if (otherThreadFirst) {
    sim = FirstCallOnOtherThread();
    main = FirstCallOnMainThread();
  } else {
    main = FirstCallOnMainThread();
    sim = FirstCallOnOtherThread();
  }
  Require(main != sim, "the main thread and another thread share a pool");
  std::thread([&] { Require(&GetThreadPool() == sim, "two other threads got different pools"); }).join();

  // Main Pool workers are other threads: they are served by the Sim Pool.
  std::atomic<bool> workersGetSim{true};
  main->Loop([&](int, int) { workersGetSim = workersGetSim && &GetThreadPool() == sim; }, 4, 1);
  Require(workersGetSim, "a Main Pool worker did not get the Sim Pool");

  // Ten tasks of 5 ms each are queued and the process exits right away. The exit handler can print
  // 10 only if the pool finishes its queue while being destroyed.
  for (int i = 0; i < 10; ++i) {
    main->Enqueue([] {
      std::this_thread::sleep_for(5ms);
      ++g_queuedAtExitRan;
    });
  }
  std::exit(0);
}

TEST(GetThreadPoolDeathTest, CreatesEachPoolOnFirstUseAndDrainsItAtExit) {
  // The threadsafe style starts the test binary afresh for the child, so threads and pools of the
  // parent do not exist there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool otherThreadFirst : {false, true}) {
    EXPECT_EXIT(ExerciseGlobalPools(otherThreadFirst), testing::ExitedWithCode(0), "queued tasks run at exit: 10")
        << "other thread first: " << otherThreadFirst;
  }
}

// One lock covers both vectors, so entry i of each belongs to the same chunk. The test reads them
// without the lock, after Loop has returned.
struct RecordedChunks {
  std::mutex mutex;
  std::vector<Chunk> chunks;
  std::vector<std::thread::id> threads;

  void Record(int begin, int end) {
    std::lock_guard<std::mutex> lock(mutex);
    chunks.push_back({begin, end});
    threads.push_back(std::this_thread::get_id());
  }
};

TEST(LoopTest, SplitsTheRangeIntoGrainSizedChunks) {
  struct Case {
    int num, grain;
    std::vector<Chunk> chunks;
    bool onCaller;
  };
  const int half = 1 << 30;
  const Case cases[] = {
      {1, 1, {{0, 1}}, true},
      {3, 3, {{0, 3}}, true},
      {5, 10, {{0, 5}}, true},
      {2, 1, {{0, 1}, {1, 2}}, false},
      {10, 3, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}, false},
      {7, 2, {{0, 2}, {2, 4}, {4, 6}, {6, 7}}, false},
      // Chunk ends near INT_MAX must not overflow.
      {INT_MAX, half, {{0, half}, {half, INT_MAX}}, false},
      {INT_MAX, INT_MAX - 1, {{0, INT_MAX - 1}, {INT_MAX - 1, INT_MAX}}, false},
  };
  ThreadPool pool("Test Pool", 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "num " << c.num << " grain " << c.grain);
    RecordedChunks recorded;
    pool.Loop([&](int begin, int end) { recorded.Record(begin, end); }, c.num, c.grain);
    // Chunks finish in no fixed order, so they are sorted before the comparison. For num 10 and
    // grain 3 the result is three full chunks and [9, 10).
    std::vector<Chunk> chunks = recorded.chunks;
    std::sort(chunks.begin(), chunks.end());
    EXPECT_EQ(chunks, c.chunks);
    // A range that fits in one grain runs on the calling thread; a longer one runs entirely on
    // workers.
    for (std::thread::id thread : recorded.threads) {
      EXPECT_EQ(thread == std::this_thread::get_id(), c.onCaller);
    }
  }
}

TEST(LoopTest, RejectsBadRangesAndGrains) {
  struct Case {
    int num, grain;
    bool asserts;
  };
  // An empty range is accepted and calls nothing, while a negative one or a grain below 1 asserts.
  // The pair 1, 0 shows that the grain is checked even for a single element.
  const Case cases[] = {{0, 1, false}, {5, 0, true}, {1, 0, true}, {5, -1, true}, {-1, 1, true}};
  ThreadPool pool("Test Pool", 2);
  for (const Case& c : cases) {
    std::atomic<int> calls{0};
    auto loop = [&] { pool.Loop([&](int, int) { ++calls; }, c.num, c.grain); };
    if (c.asserts) {
      EXPECT_THROW(loop(), AssertException) << "num " << c.num << " grain " << c.grain;
    } else {
      EXPECT_NO_THROW(loop()) << "num " << c.num << " grain " << c.grain;
    }
    EXPECT_EQ(calls, 0) << "num " << c.num << " grain " << c.grain;
  }
}

TEST(LoopTest, ReturnsOnlyAfterEveryChunkEvenWhenChunkZeroEndsLast) {
  ThreadPool pool("Test Pool", 4);
  Arrivals othersEnded;
  std::atomic<bool> ordered{true};
  std::atomic<int> ended{0};
  pool.Loop(
      [&](int begin, int) {
        if (begin == 0) {
          if (!othersEnded.WaitFor(3)) ordered = false;
          // By now the other three have counted themselves, because ended is raised before Arrive.
          // The pause gives a Loop that did not wait for chunk 0 time to return early with ended
          // at 3.
          std::this_thread::sleep_for(30ms);
        }
        ++ended;
        if (begin != 0) othersEnded.Arrive();
      },
      4, 1);
  EXPECT_EQ(ended, 4);
  EXPECT_TRUE(ordered);
}

struct ChunkError : std::runtime_error {
  explicit ChunkError(int c) : std::runtime_error("chunk failed"), chunk(c) {}
  int chunk;
};

TEST(LoopTest, RethrowsTheLowestFailingChunkAfterEveryChunkEnded) {
  // Chunk 3 fails first in time, chunk 1 later; chunks 2 and 4 are still
  // running or queued when chunk 1 fails. The loop that the caller and two
  // helpers join must do the same.
  ThreadPool pool("Test Pool", 4, 2);
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "LoopWithIdleThreads" : "Loop");
    std::atomic<bool> ended[5] = {};
    auto chunk = [&](int begin, int) {
      const std::chrono::milliseconds delay[5] = {0ms, 30ms, 60ms, 0ms, 30ms};
      std::this_thread::sleep_for(delay[begin]);
      ended[begin] = true;
      if (begin == 1 || begin == 3) throw ChunkError(begin);
    };
    try {
      if (joined) pool.LoopWithIdleThreads(chunk, 5, 1);
      else pool.Loop(chunk, 5, 1);
      ADD_FAILURE() << "no exception";
    } catch (const ChunkError& e) {
      EXPECT_EQ(e.chunk, 1);
      for (int k = 0; k < 5; ++k) EXPECT_TRUE(ended[k]) << "chunk " << k << " still running";
    }
  }
}

TEST(LoopTest, SingleGrainFailureReachesTheCallerDirectly) {
  ThreadPool pool("Test Pool", 2);
  std::thread::id ranOn;
  EXPECT_THROW(pool.Loop(
                   [&](int, int) {
                     ranOn = std::this_thread::get_id();
                     throw ChunkError(0);
                   },
                   3, 3),
               ChunkError);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(LoopTest, TasksCarryTheCallersMemoryTag) {
  ThreadPool pool("Test Pool", 2);
  const MemTrackTag callerTag = MemTrack::GetTagStack().back();
  ASSERT_STREQ(callerTag, "Untracked");
  std::mutex mutex;
  std::vector<std::string> seen;
  pool.Loop(
      [&](int, int) {
        const std::vector<MemTrackTag>& tags = MemTrack::GetTagStack();
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(tags.empty() ? "(none)" : tags.back());
      },
      4, 1);
  EXPECT_EQ(seen, std::vector<std::string>(4, callerTag));
  EXPECT_STREQ(MemTrack::GetTagStack().back(), "Untracked");
}

TEST(LoopTest, SeveralThreadsLoopOnOnePool) {
  ThreadPool pool("Test Pool", 2);
  constexpr int kCallers = 4;
  constexpr int kNum = 200;
  std::vector<std::vector<int>> hits(kCallers, std::vector<int>(kNum, 0));
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      pool.Loop(
          [&](int begin, int end) {
            // Each caller has its own row and each chunk its own indices, so no lock is needed. A
            // final value of 1 means that an index was neither missed nor repeated.
            for (int i = begin; i < end; ++i) ++hits[c][i];
          },
          kNum, 3);
    });
  }
  for (std::thread& t : callers) t.join();
  for (int c = 0; c < kCallers; ++c) EXPECT_EQ(hits[c], std::vector<int>(kNum, 1)) << "caller " << c;
}

// A loop started on a worker of its own pool: when the outer tasks hold every
// worker, posting the inner chunks would leave each worker waiting on chunks
// queued behind it. The pool is leaked if that happens, since destroying it
// would join the locked workers.
TEST(LoopTest, LoopsStartedOnEveryWorkerOfTheirPoolFinish) {
  constexpr int kWorkers = 3;
  struct Inner {
    int num, grain;
    std::vector<Chunk> chunks;
  };
  const Inner inner[kWorkers] = {
      {7, 2, {{0, 2}, {2, 4}, {4, 6}, {6, 7}}},
      {3, 1, {{0, 1}, {1, 2}, {2, 3}}},
      {10, 3, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
  };
  struct Seen {
    std::vector<Chunk> chunks;
    std::vector<int> hits;
    bool onOuterThread = true;
  };
  auto seen = std::make_shared<std::vector<Seen>>(kWorkers);
  auto allBusy = std::make_shared<Arrivals>();
  auto* pool = new ThreadPool("Test Pool", kWorkers);
  const bool finished = FinishesWithin(10s, [=] {
    pool->Loop(
        [&](int task, int) {
          allBusy->Arrive();
          allBusy->WaitFor(kWorkers);
          Seen& s = (*seen)[task];
          s.hits.assign(inner[task].num, 0);
          const std::thread::id outer = std::this_thread::get_id();
          pool->Loop(
              [&](int begin, int end) {
                s.chunks.push_back({begin, end});
                for (int i = begin; i < end; ++i) ++s.hits[i];
                if (std::this_thread::get_id() != outer) s.onOuterThread = false;
              },
              inner[task].num, inner[task].grain);
        },
        kWorkers, 1);
  });
  ASSERT_TRUE(finished) << "the nested loops locked the pool";
  delete pool;
  for (int task = 0; task < kWorkers; ++task) {
    SCOPED_TRACE(testing::Message() << "num " << inner[task].num << " grain " << inner[task].grain);
    const Seen& s = (*seen)[task];
    EXPECT_EQ(s.chunks, inner[task].chunks);  // in chunk order, not sorted
    EXPECT_EQ(s.hits, std::vector<int>(inner[task].num, 1));
    EXPECT_TRUE(s.onOuterThread);
  }
}

TEST(LoopTest, LoopOnItsOwnWorkerRunsEveryChunkAndRethrowsTheLowestFailure) {
  auto* pool = new ThreadPool("Test Pool", 1);
  auto ended = std::make_shared<std::array<std::atomic<bool>, 5>>();
  std::future<int> failedChunk = pool->Enqueue([=] {
    try {
      pool->Loop(
          [&](int begin, int) {
            (*ended)[begin] = true;
            if (begin == 1 || begin == 3) throw ChunkError(begin);
          },
          5, 1);
    } catch (const ChunkError& e) {
      return e.chunk;
    }
    return -1;
  });
  ASSERT_EQ(failedChunk.wait_for(10s), std::future_status::ready) << "the nested loop locked the pool";
  delete pool;
  EXPECT_EQ(failedChunk.get(), 1);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE((*ended)[k]) << "chunk " << k << " never ran";
}

// A chunk function whose copies fail once a budget is spent, as a posting
// failure would; its state is shared so that stray tasks stay harmless.
struct CopyBudgetChunk {
  struct State {
    std::atomic<int> copiesLeft;
    std::atomic<bool> ended[8] = {};
  };
  std::shared_ptr<State> state;

  explicit CopyBudgetChunk(int copies) : state(std::make_shared<State>()) { state->copiesLeft = copies; }
  CopyBudgetChunk(const CopyBudgetChunk& other) : state(other.state) {
    // The old value decides: a budget of 2 lets two copies through and the third throws. Moves are
    // free.
    if (state->copiesLeft-- <= 0) throw std::bad_alloc();
  }
  CopyBudgetChunk(CopyBudgetChunk&&) noexcept = default;

  std::tuple<> operator()(int begin, int) const {
    std::this_thread::sleep_for(50ms);
    state->ended[begin] = true;
    return {};
  }
};

TEST(EnqueueChunksTest, PostingFailureWaitsForThePostedChunks) {
  ThreadPool pool("Test Pool", 2);
  CopyBudgetChunk chunk(2);
  EXPECT_THROW(pool.EnqueueChunks(chunk, 6, 1), std::bad_alloc);
  int endedAtThrow = 0;
  // How many chunks two copies pay for depends on EnqueueChunks, so 1 to 5 out of 6 are accepted.
  // The equal count after the pause shows that no posted chunk was still running when the
  // exception arrived.
  for (auto& ended : chunk.state->ended) endedAtThrow += ended;
  EXPECT_GE(endedAtThrow, 1) << "posting failed before any chunk was posted";
  EXPECT_LT(endedAtThrow, 6) << "posting never failed";
  // A posted chunk that had not ended yet would end now.
  std::this_thread::sleep_for(200ms);
  int endedLater = 0;
  for (auto& ended : chunk.state->ended) endedLater += ended;
  EXPECT_EQ(endedLater, endedAtThrow);
}

TEST(EnqueueChunksTest, FuturesFollowChunkOrder) {
  ThreadPool pool("Test Pool", 3);
  // Future k belongs to chunk k whatever order the chunks finish in: 7 elements with grain 3 give
  // [0, 3), [3, 6) and [6, 7).
  auto futures = pool.EnqueueChunks([](int begin, int end) { return std::make_pair(begin, end); }, 7, 3);
  ASSERT_EQ(futures.size(), 3u);
  EXPECT_EQ(futures[0].get(), std::make_pair(0, 3));
  EXPECT_EQ(futures[1].get(), std::make_pair(3, 6));
  EXPECT_EQ(futures[2].get(), std::make_pair(6, 7));
}

TEST(LoopWithIdleThreadsTest, RunsTheChunksOfLoopEachOnce) {
  struct Case {
    int num, grain;
    std::vector<Chunk> chunks;
  };
  const int half = 1 << 30;
  const Case cases[] = {
      {1, 1, {{0, 1}}},
      {2, 1, {{0, 1}, {1, 2}}},
      {10, 3, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
      {INT_MAX, half, {{0, half}, {half, INT_MAX}}},
  };
  ThreadPool pool("Test Pool", 3, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "num " << c.num << " grain " << c.grain);
    RecordedChunks recorded;
    pool.LoopWithIdleThreads([&](int begin, int end) { recorded.Record(begin, end); }, c.num, c.grain);
    std::vector<Chunk> chunks = recorded.chunks;
    std::sort(chunks.begin(), chunks.end());
    EXPECT_EQ(chunks, c.chunks);
  }
}

// The only worker is held by another task: the caller (and the helpers) must
// run the chunks, where Loop would wait for the worker.
TEST(LoopWithIdleThreadsTest, FinishesWhileEveryWorkerIsBusy) {
  ThreadPool pool("Test Pool", 1, 2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::future<void> held = pool.Enqueue([released] { released.wait(); });
  std::atomic<int> covered{0};
  const bool finished = FinishesWithin(10s, [&] {
    pool.LoopWithIdleThreads([&](int begin, int end) { covered += end - begin; }, 64, 1);
  });
  release.set_value();
  held.wait();
  EXPECT_TRUE(finished);
  EXPECT_EQ(covered, 64);
}

// A helper thread that cannot start: its error leaves the loop, and only
// once no chunk is running any more.
TEST(LoopWithIdleThreadsTest, HelperThatFailsToStartIsRethrownAfterTheRunningChunks) {
  ThreadPool pool("Test Pool", 1, 2);
  std::atomic<int> running{0}, runningAtExit{-1};
  try {
    FailThreadStartsAfter failure(0);
    pool.LoopWithIdleThreads(
        [&](int, int) {
          ++running;
          std::this_thread::sleep_for(20ms);
          --running;
        },
        8, 1);
    ADD_FAILURE() << "no exception";
  } catch (const std::system_error& e) {
    runningAtExit = running.load();
    EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
  }
  EXPECT_EQ(runningAtExit, 0);
}

}  // namespace
