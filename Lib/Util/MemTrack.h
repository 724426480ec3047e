// Per-thread memory tags and allocation statistics.
//
// Tracking is compiled out: pushing and popping tags do nothing, so every
// thread's current tag stays "Untracked". The statistics helpers are kept so
// that code sharing the library still builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

using MemTrackTag = const char*;

struct MemTrackStats {
  uint64_t bytes = 0;
  int32_t count = 0;
  uint64_t peakBytes = 0;
  int32_t peakCount = 0;
  int64_t overhead = 0;
};

struct MemTrackEntry {
  const char* name;
  uint64_t size;
  uint64_t peakSize;
  uint64_t count;
  uint64_t extra;
};

namespace MemTrack {
struct Tracker {
  std::unordered_map<MemTrackTag, MemTrackStats> m_stats;
  MemTrackStats m_total;
  std::mutex m_mutex;
};

// The calling thread's tag stack; its last element is the current tag.
std::vector<MemTrackTag>& GetTagStack();
void PushTag(MemTrackTag tag);
void PopTag();
bool IsEnabled();

Tracker& Instance();

// Callers updating a record of the tracker hold its m_mutex around these.
void AddAllocation(MemTrackStats& stats, size_t size);
void RemoveAllocation(MemTrackStats& stats, size_t size);

// Estimated heap block size: an 8-byte header, 16-byte granularity.
size_t GetBlockSize(size_t size);
size_t AlignUp(size_t value, unsigned shift);

void ResetPeaks();
// Appends to entries without clearing it.
void GetReport(std::vector<MemTrackEntry>& entries);
}  // namespace MemTrack

class MemTrackScope {
 public:
  explicit MemTrackScope(MemTrackTag tag);
  ~MemTrackScope();
  MemTrackScope(const MemTrackScope&) = delete;
  MemTrackScope& operator=(const MemTrackScope&) = delete;
};
