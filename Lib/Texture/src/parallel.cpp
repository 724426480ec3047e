#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace nvtt {
namespace {

std::atomic<int> requestedThreads{0};

// True on the library's workers, and on a caller while its loop runs: a loop
// inside a loop's body runs on its own thread.
thread_local bool insideLoop = false;

// Threads kept for the loops, started as they are first needed and joined at
// exit: a short-lived thread per range costs tens of microseconds, and the
// compressor runs thousands of loops.
class Workers {
 public:
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Runs work on the calling thread and on up to `helpers` workers, and returns
  // when every call has returned, rethrowing an exception that one ended with.
  // False, without running anything, while another thread's loop holds the workers.
  bool run(size_t helpers, const std::function<void()>& work) {
    std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
    if (!owner) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (threads_.size() < helpers) threads_.emplace_back([this] { serve(); });
      job_ = &work;
      wanted_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr failure;
    insideLoop = true;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();  // rethrown once no worker uses work any more
    }
    insideLoop = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wanted_ = 0;  // the work is shared out: late workers would find nothing left
      done_.wait(lock, [this] { return active_ == 0; });
      job_ = nullptr;
      if (!failure) failure = workerFailure_;
      workerFailure_ = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
    return true;
  }

 private:
  void serve() {
    insideLoop = true;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (generation_ != seen && wanted_ > 0); });
      if (stop_) return;
      seen = generation_;
      --wanted_;
      ++active_;
      const std::function<void()>* job = job_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        (*job)();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !workerFailure_) workerFailure_ = failure;
      if (--active_ == 0) done_.notify_all();
    }
  }

  std::mutex owner_;  // held by the loop that uses the workers
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void()>* job_ = nullptr;
  uint64_t generation_ = 0;
  size_t wanted_ = 0;  // workers still to join the current job
  size_t active_ = 0;  // workers inside it
  std::exception_ptr workerFailure_;  // the first exception a worker's call ended with
  bool stop_ = false;
};

Workers& workers() {
  static Workers instance;
  return instance;
}

}  // namespace

void setThreadCount(int threads) { requestedThreads = std::max(0, threads); }

int threadCount() {
  const int requested = requestedThreads;
  if (requested > 0) return requested;
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

void parallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
  parallelFor(count, grain, body, threadCount());
}

void parallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body, int maxThreads) {
  if (count == 0) return;
  grain = std::max<size_t>(grain, 1);
  const size_t threads = insideLoop ? 1 : std::min(size_t(std::max(1, maxThreads)), (count + grain - 1) / grain);
  if (threads <= 1) {
    body(0, count);
    return;
  }
  // A few ranges per thread even out rows of unequal cost.
  const size_t chunk = std::max(grain, (count + threads * 4 - 1) / (threads * 4));
  const size_t chunks = (count + chunk - 1) / chunk;
  std::atomic<size_t> next{0};
  const std::function<void()> work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < chunks;) body(i * chunk, std::min(count, (i + 1) * chunk));
  };
  if (!workers().run(threads - 1, work)) work();  // the workers are busy with another caller's loop
}

void parallelForStored(const void* out, size_t count, size_t itemBytes,
                       const std::function<void(size_t begin, size_t end)>& body) {
  constexpr uintptr_t kBlock = uintptr_t(2) << 20;
  if (count == 0) return;
  const uintptr_t first = reinterpret_cast<uintptr_t>(out);
  const uintptr_t base = first & ~(kBlock - 1);
  const uintptr_t end = first + count * itemBytes;
  const size_t blocks = size_t((end - base + kBlock - 1) / kBlock);
  // The first item of block b: the one that holds or follows its first byte.
  const auto start = [=](size_t b) {
    if (b == 0) return size_t(0);
    if (b >= blocks) return count;
    return std::min(count, size_t((base + b * kBlock - first + itemBytes - 1) / itemBytes));
  };
  parallelFor(blocks, 1, [&](size_t b0, size_t b1) {
    const size_t begin = start(b0), last = start(b1);
    if (begin < last) body(begin, last);
  });
}

void parallelCopy(const void* from, size_t size, void* to) {
  const uint8_t* src = static_cast<const uint8_t*>(from);
  uint8_t* dst = static_cast<uint8_t*>(to);
  parallelForStored(to, size, 1, [=](size_t begin, size_t end) { std::memcpy(dst + begin, src + begin, end - begin); });
}

}  // namespace nvtt
