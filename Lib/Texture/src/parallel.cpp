#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace nvtt {
namespace {

std::atomic<int> requestedThreads{0};

}  // namespace

void setThreadCount(int threads) { requestedThreads = std::max(0, threads); }

int threadCount() {
  const int requested = requestedThreads;
  if (requested > 0) return requested;
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

void parallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
  if (count == 0) return;
  grain = std::max<size_t>(grain, 1);
  const size_t threads = std::min(size_t(threadCount()), (count + grain - 1) / grain);
  if (threads <= 1) {
    body(0, count);
    return;
  }
  // A few ranges per thread even out rows of unequal cost.
  const size_t chunk = std::max(grain, (count + threads * 4 - 1) / (threads * 4));
  const size_t chunks = (count + chunk - 1) / chunk;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < chunks;) body(i * chunk, std::min(count, (i + 1) * chunk));
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (size_t i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

void parallelCopy(const void* from, size_t size, void* to) {
  constexpr size_t kGrain = size_t(1) << 20;
  const uint8_t* src = static_cast<const uint8_t*>(from);
  uint8_t* dst = static_cast<uint8_t*>(to);
  parallelFor((size + kGrain - 1) / kGrain, 1, [=](size_t begin, size_t end) {
    const size_t first = begin * kGrain, last = std::min(size, end * kGrain);
    std::memcpy(dst + first, src + first, last - first);
  });
}

}  // namespace nvtt
