#include "Lib/Util/ThreadPool.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <climits>

const std::thread::id g_mainThreadId = std::this_thread::get_id();

bool IsMainThread() {
  return std::this_thread::get_id() == g_mainThreadId;
}

// (3 n) / 4 without forming 3 n, which could overflow.
int MainPoolThreadCount(int hardwareThreads) {
  return std::max(hardwareThreads / 4 * 3 + hardwareThreads % 4 * 3 / 4, 1);
}

int SimPoolThreadCount(int hardwareThreads) {
  return std::max(hardwareThreads / 2, 1);
}

int MainPoolLoopHelperCount(int hardwareThreads) {
  return std::max(hardwareThreads - MainPoolThreadCount(hardwareThreads) - 1, 0);
}

namespace {
// The pool whose worker the calling thread is, if any.
thread_local const ThreadPool* t_workerOf = nullptr;

int HardwareThreads() {
  return static_cast<int>(std::min<unsigned>(std::thread::hardware_concurrency(), INT_MAX));
}
}  // namespace

ThreadPool& GetThreadPool() {
  if (IsMainThread()) {
    static ThreadPool mainPool("Main Pool", MainPoolThreadCount(HardwareThreads()),
                               MainPoolLoopHelperCount(HardwareThreads()));
    return mainPool;
  }
  static ThreadPool simPool("Sim Pool", SimPoolThreadCount(HardwareThreads()));
  return simPool;
}

// The task queue: an io_context that the workers run, kept alive by a work
// guard until the pool is destroyed.
struct ThreadPool::Queue {
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

  boost::asio::io_context ioContext;
  std::unique_ptr<WorkGuard> work = std::make_unique<WorkGuard>(ioContext.get_executor());
};

ThreadPool::ThreadPool(const std::string& /*name*/, int numThreads, int loopHelpers)
    : m_queue(std::make_unique<Queue>()), m_loopHelpers(loopHelpers) {
  LIB_ASSERT(numThreads > 0);
  try {
    m_threads.reserve(numThreads);
    for (int i = 0; i < numThreads; ++i) m_threads.emplace_back([this] { RunWorker(); });
  } catch (...) {
    // Workers still running at the end of the constructor would terminate the
    // process when m_threads is destroyed; with the guard gone they return.
    m_queue->work.reset();
    for (std::thread& thread : m_threads) thread.join();
    throw;
  }
}

ThreadPool::~ThreadPool() {
  m_queue->work.reset();
  for (std::thread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
  m_queue->ioContext.stop();
}

bool ThreadPool::IsOwnWorker() const { return t_workerOf == this; }

void ThreadPool::RunWorker() {
  t_workerOf = this;
  m_queue->ioContext.run();
}

void ThreadPool::Post(std::function<void()> task) { boost::asio::post(m_queue->ioContext, std::move(task)); }
