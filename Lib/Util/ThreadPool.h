// Worker threads around one task queue, and the parallel loop that runs on them.
//
// Two process-wide pools exist: the "Main Pool" serves the main thread, the
// "Sim Pool" every other thread (workers of the "Main Pool" included).
// A loop started on one of the workers of its own pool runs on that worker:
// its tasks would queue behind the task that waits for them, and with every
// worker waiting so the pool would lock.
#pragma once

#include "Lib/Core/exc_util.h"
#include "Lib/Util/MemTrack.h"
#include "Lib/Util/ScopeGuard.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Id of the thread that ran the static initialisers.
extern const std::thread::id g_mainThreadId;

bool IsMainThread();

// Worker counts of the two process-wide pools for a machine reporting
// hardwareThreads hardware threads (0 when unknown).
int MainPoolThreadCount(int hardwareThreads);
int SimPoolThreadCount(int hardwareThreads);
// Threads that join the loops of the "Main Pool" (LoopWithIdleThreads) besides
// its workers and the main thread: the hardware threads those leave idle.
int MainPoolLoopHelperCount(int hardwareThreads);

class ThreadPool;

// The "Main Pool" on the main thread, the "Sim Pool" on any other; each is
// created on first use and, at exit, runs what is still queued and joins.
ThreadPool& GetThreadPool();

// Waits for every future that still has a shared state.
template <class T>
void WaitForValidFutures(std::vector<std::future<T>>& futures) {
  for (auto& future : futures) {
    if (future.valid()) future.wait();
  }
}

class ThreadPool {
 public:
  // numThreads must be at least 1. A worker that fails to start makes the
  // constructor throw after the workers already started have been joined.
  // loopHelpers threads are started for each LoopWithIdleThreads.
  ThreadPool(const std::string& name, int numThreads, int loopHelpers = 0);
  // Runs every task queued or running, then joins the workers.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Runs work(begin, end) over [0, num) in chunks of grain indices, one task
  // per chunk; a range that fits one grain, or a loop started on a worker of
  // this pool, runs on the calling thread (the same chunks, in order). Returns
  // once every chunk has ended; when chunks throw, rethrows the exception of
  // the lowest failing chunk after all of them have ended.
  template <class F>
  void Loop(F&& work, int num, int grain);

  // Loop, joined by the calling thread and by the pool's loop helpers
  // (threads started for the loop): each takes the lowest chunk that none has
  // taken, so chunks start in chunk order. The chunks, the return and the
  // rethrown failure are those of Loop.
  template <class F>
  void LoopWithIdleThreads(F&& work, int num, int grain);

  // Posts one chunk(begin, end) task per chunk, chunk 0 first. If posting
  // fails, waits for the chunks already posted before the exception leaves.
  template <class Chunk>
  std::vector<std::future<std::invoke_result_t<const Chunk&, int, int>>> EnqueueChunks(const Chunk& chunk, int num,
                                                                                       int grain);

  // Posts f() to the queue with the calling thread's memory tag; its result or
  // exception goes into the returned future.
  template <class F>
  std::future<std::invoke_result_t<std::decay_t<F>&>> Enqueue(F&& f);

 private:
  template <class Result>
  struct TaskWrapper;

  template <class Chunk>
  void LoopImpl(const Chunk& chunk, int num, int grain);
  template <class Chunk>
  static void RunChunksHere(const Chunk& chunk, int num, int grain);
  // f(begin, end) for each chunk of [0, num) in order; begin + grain is only
  // formed when it stays below num, so it never overflows.
  template <class F>
  static void ForEachChunk(int num, int grain, F&& f);
  // The calling thread's memory tag, and f() run under a tag (none: as it is).
  static MemTrackTag CurrentTag();
  template <class F>
  static void RunTagged(MemTrackTag tag, F&& f);

  // Whether the calling thread is one of this pool's workers.
  bool IsOwnWorker() const;
  void RunWorker();

  // Hands a task to the workers. The queue lives in the source file, so that
  // the platform headers behind it (<windows.h> and its macros) stay out of
  // every file that includes this one.
  void Post(std::function<void()> task);

  struct Queue;
  std::unique_ptr<Queue> m_queue;
  std::vector<std::thread> m_threads;
  int m_loopHelpers;
};

template <class Result>
struct ThreadPool::TaskWrapper {
  std::shared_ptr<std::packaged_task<Result()>> task;
  MemTrackTag tag;

  // The packaged task stores any exception in its future, so none leaves here.
  void operator()() const { RunTagged(tag, *task); }
};

template <class F>
void ThreadPool::ForEachChunk(int num, int grain, F&& f) {
  for (int begin = 0; begin < num;) {
    const int end = num - begin > grain ? begin + grain : num;
    f(begin, end);
    begin = end;
  }
}

inline MemTrackTag ThreadPool::CurrentTag() {
  const std::vector<MemTrackTag>& tags = MemTrack::GetTagStack();
  return tags.empty() ? nullptr : tags.back();
}

template <class F>
void ThreadPool::RunTagged(MemTrackTag tag, F&& f) {
  if (tag) {
    MemTrackScope scope(tag);
    f();
  } else {
    f();
  }
}

template <class F>
void ThreadPool::Loop(F&& work, int num, int grain) {
  if (num == 0) return;
  auto chunk = [&work](int begin, int end) {
    std::invoke(work, begin, end);
    return std::tuple<>();
  };
  LoopImpl(chunk, num, grain);
}

template <class F>
void ThreadPool::LoopWithIdleThreads(F&& work, int num, int grain) {
  if (num == 0) return;
  LIB_ASSERT(num > 0);
  LIB_ASSERT(grain > 0);
  if (num <= grain || IsOwnWorker()) {
    Loop(std::forward<F>(work), num, grain);
    return;
  }
  struct Chunks {
    std::vector<std::packaged_task<void()>> tasks;
    std::atomic<int> next{0};

    void RunUntilAllTaken() {
      const int count = static_cast<int>(tasks.size());
      for (int k; (k = next.fetch_add(1)) < count;) tasks[k]();
    }
  };
  auto chunks = std::make_shared<Chunks>();
  std::vector<std::future<void>> futures;
  ForEachChunk(num, grain, [&](int begin, int end) {
    chunks->tasks.emplace_back([&work, begin, end] { std::invoke(work, begin, end); });
    futures.push_back(chunks->tasks.back().get_future());
  });
  const int count = static_cast<int>(futures.size());
  // A posted copy that runs after the loop has returned finds every chunk
  // taken and touches nothing of this frame.
  auto run = [chunks, tag = CurrentTag()] { RunTagged(tag, [&chunks] { chunks->RunUntilAllTaken(); }); };
  std::vector<std::thread> helpers;
  // Whatever leaves: no chunk starts any more, and every one started has ended.
  ScopeExitGuard finish([&] {
    const int taken = std::min(chunks->next.exchange(count), count);
    for (int k = 0; k < taken; ++k) {
      if (futures[k].valid()) futures[k].wait();
    }
    for (std::thread& helper : helpers) {
      if (helper.joinable()) helper.join();
    }
  });
  const int workers = static_cast<int>(m_threads.size());
  for (int i = 0; i < workers && i < count - 1; ++i) Post(run);
  for (int i = 0; i < m_loopHelpers && i < count - 1; ++i) helpers.emplace_back(run);
  run();
  for (auto& future : futures) {
    auto current = std::move(future);
    current.get();
  }
}

template <class Chunk>
void ThreadPool::LoopImpl(const Chunk& chunk, int num, int grain) {
  LIB_ASSERT(num > 0);
  LIB_ASSERT(grain > 0);
  if (num <= grain) {
    chunk(0, num);
    return;
  }
  if (IsOwnWorker()) {
    RunChunksHere(chunk, num, grain);
    return;
  }
  // The tasks reference this frame: whatever leaves it, they must have ended.
  std::vector<std::future<std::invoke_result_t<const Chunk&, int, int>>> futures;
  ScopeFailGuard waitForTasks([&futures] { WaitForValidFutures(futures); });
  futures = EnqueueChunks(chunk, num, grain);
  for (auto& future : futures) {
    auto current = std::move(future);
    current.get();
  }
}

// Every chunk runs, as every posted one would; the lowest failure is rethrown.
template <class Chunk>
void ThreadPool::RunChunksHere(const Chunk& chunk, int num, int grain) {
  std::exception_ptr firstFailure;
  ForEachChunk(num, grain, [&](int begin, int end) {
    try {
      chunk(begin, end);
    } catch (...) {
      if (!firstFailure) firstFailure = std::current_exception();
    }
  });
  if (firstFailure) std::rethrow_exception(firstFailure);
}

template <class Chunk>
std::vector<std::future<std::invoke_result_t<const Chunk&, int, int>>> ThreadPool::EnqueueChunks(const Chunk& chunk,
                                                                                                 int num, int grain) {
  LIB_ASSERT(grain > 0);
  std::vector<std::future<std::invoke_result_t<const Chunk&, int, int>>> futures;
  ScopeFailGuard waitForPosted([&futures] { WaitForValidFutures(futures); });
  if (num > 0) futures.reserve(num / grain + (num % grain != 0 ? 1 : 0));
  ForEachChunk(num, grain, [&](int begin, int end) {
    // An init-capture holds a non-const copy, so moving the task moves it.
    futures.push_back(Enqueue([work = chunk, begin, end] { return work(begin, end); }));
  });
  return futures;
}

template <class F>
std::future<std::invoke_result_t<std::decay_t<F>&>> ThreadPool::Enqueue(F&& f) {
  using Result = std::invoke_result_t<std::decay_t<F>&>;
  auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(f));
  std::future<Result> future = task->get_future();
  Post(TaskWrapper<Result>{std::move(task), CurrentTag()});
  return future;
}
