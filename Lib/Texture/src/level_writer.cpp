/*
 * Passes chunks from a producer to one FILE, either inline or through a queue that a single thread
 * drains in order. While that thread runs, mutex_ guards changes to the queue, the flags and the
 * byte count, and changed_ wakes both sides. Puts come first, then finish(), which the destructor
 * may call again without effect.
 */
#include "level_writer.h"

#include <utility>

namespace nvtt {
namespace {

// Two top levels of a 2048 float face: enough to keep the disk busy.
constexpr size_t kMaxPendingBytes = size_t(128) << 20;

}  // namespace

LevelWriter::LevelWriter(std::FILE* file, bool background) : file_(file) {
  if (background) thread_ = std::thread([this] { run(); });
}

LevelWriter::~LevelWriter() { finish(); }

bool LevelWriter::writeChunk(const Chunk& chunk) {
  return chunk.size == 0 || std::fwrite(chunk.data, 1, chunk.size, file_) == chunk.size;
}

void LevelWriter::putBorrowed(const uint8_t* data, size_t size) { enqueue(Chunk{{}, data, size}); }

void LevelWriter::put(std::unique_ptr<uint8_t[]> data, size_t size) {
  const uint8_t* p = data.get();
  enqueue(Chunk{std::move(data), p, size});
}

void LevelWriter::enqueue(Chunk chunk) {
  if (!thread_.joinable()) {
    if (!failed_ && !done_ && !writeChunk(chunk)) failed_ = true;
    return;
  }
  const size_t owned = chunk.owned ? chunk.size : 0;
  std::unique_lock<std::mutex> lock(mutex_);
  // With nothing owned pending any buffer gets in: one of 200 MiB passes the 128 MiB bound alone
  // instead of waiting for ever.
  changed_.wait(lock, [&] { return failed_ || pendingOwned_ == 0 || pendingOwned_ + owned <= kMaxPendingBytes; });
  if (failed_ || done_) return;
  pendingOwned_ += owned;
  queue_.push_back(std::move(chunk));
  changed_.notify_all();
}

void LevelWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || done_; });
    if (queue_.empty()) return;
    Chunk chunk = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // After a failure the queued chunks are still taken out but not written, so the queue empties
    // and finish() can join.
    const bool ok = failed_ || writeChunk(chunk);  // failed_ is only set on this thread
    const size_t owned = chunk.owned ? chunk.size : 0;
    chunk = Chunk{};  // free the buffer before the producer may add another
    lock.lock();
    pendingOwned_ -= owned;
    if (!ok) failed_ = true;
    changed_.notify_all();
  }
}

bool LevelWriter::finish() {
  if (thread_.joinable()) {
    {
      // Set under the lock, or run() could see done_ false, miss the notify and sleep on.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // Without a thread this is what makes later puts drop.
  done_ = true;
  return !failed_;
}

bool LevelWriter::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

}  // namespace nvtt
