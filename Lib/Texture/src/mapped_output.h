// Writing a file of known size through shared mappings of its pages. A buffered
// write copies into the page cache on one thread (the file's lock serialises
// writers to it), and where every new page costs a fault, as on a freshly
// booted virtual machine, that copy dominates writing a large float cube; the
// encoders' threads instead fill the mapped pages themselves, in parallel.
#pragma once

#include <cstdint>
#include <memory>

namespace nvtt {

class MappedOutput {
 public:
  // Null when path cannot be opened for reading and writing, is not a regular
  // file, or cannot be given size bytes on disk: the caller then writes a
  // stream, which reports what went wrong. The space is reserved first so that
  // a full disk fails here and not as a fault on a mapped page.
  static std::unique_ptr<MappedOutput> create(const char* path, uint64_t size);
  ~MappedOutput() {
    if (handle_ != kClosed) finish(0);
  }
  MappedOutput(const MappedOutput&) = delete;
  MappedOutput& operator=(const MappedOutput&) = delete;

  // Bytes [begin, end) of the file, writable until the next window or finish;
  // the window before is unmapped, so that only one is resident at a time.
  // Null when the mapping fails. `largeFolios` asks for pages of up to 2 MB
  // where the system has them (Linux): a gain when each thread fills whole
  // 2 MB blocks (parallelForStored), a loss when threads interleave small
  // pieces, as the block encoder's rows do, since they then queue on one page.
  uint8_t* window(uint64_t begin, uint64_t end, bool largeFolios);
  // Unmaps and closes, keeping the first `keep` bytes (the whole file when keep
  // is its size). False when cutting or closing the file fails.
  bool finish(uint64_t keep);

 private:
  MappedOutput(intptr_t handle, uint64_t size) : handle_(handle), size_(size) {}
  void unmap();

  intptr_t handle_;  // the platform's file descriptor or handle; kClosed once finished
  uint64_t size_;
  void* map_ = nullptr;
  uint64_t mapBytes_ = 0;

  static constexpr intptr_t kClosed = -1;
};

}  // namespace nvtt
