// Writes the levels of a file in the order they are handed over, on a thread of
// its own, so that the next level is made while the last one goes to disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace nvtt {

class LevelWriter {
 public:
  // background false: every put writes before it returns.
  LevelWriter(std::FILE* file, bool background);
  ~LevelWriter();  // finishes
  LevelWriter(const LevelWriter&) = delete;
  LevelWriter& operator=(const LevelWriter&) = delete;

  // Bytes that stay valid and unchanged until finish() returns.
  void putBorrowed(const uint8_t* data, size_t size);
  // Waits while the buffers not yet written hold more than a bound, so that a
  // fast producer cannot pile up levels in memory.
  void put(std::unique_ptr<uint8_t[]> data, size_t size);
  // Everything handed over is written (or a write failed); false if one did.
  // Later puts are dropped once a write has failed.
  bool finish();
  bool failed() const;

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> owned;  // null when borrowed
    const uint8_t* data;
    size_t size;
  };
  void enqueue(Chunk chunk);
  void run();
  bool writeChunk(const Chunk& chunk);

  std::FILE* file_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk> queue_;
  size_t pendingOwned_ = 0;  // bytes of owned buffers queued or being written
  bool done_ = false;        // no more puts
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace nvtt
