/*
 * Keeps allocation statistics in a tracker, with tagging and reporting switched off. Scopes call
 * PushTag and PopTag, which do nothing, and GetReport reads no counters. The add and remove
 * functions take no lock, so callers that share a stats record must guard it.
 */
#include "Lib/Util/MemTrack.h"

#include <algorithm>

namespace MemTrack {
std::vector<MemTrackTag>& GetTagStack() {
  thread_local std::vector<MemTrackTag> stack{"Untracked"};
  return stack;
}

void PushTag(MemTrackTag) {}
void PopTag() {}
bool IsEnabled() { return false; }

Tracker& Instance() {
  static Tracker tracker;
  return tracker;
}

void AddAllocation(MemTrackStats& stats, size_t size) {
  stats.count += 1;
  const size_t block = GetBlockSize(size);
  stats.bytes += block;
  stats.peakBytes = std::max(stats.peakBytes, stats.bytes);
  stats.peakCount = std::max(stats.peakCount, stats.count);
  stats.overhead += static_cast<int64_t>(block - size);
}

void RemoveAllocation(MemTrackStats& stats, size_t size) {
  stats.count -= 1;
  const size_t block = GetBlockSize(size);
  stats.bytes -= block;
  stats.overhead -= static_cast<int64_t>(block - size);
}

// Rounds to a multiple of 16 with at least 8 bytes to spare: 0 gives 16, 24 gives 32, 25 gives 48.
size_t GetBlockSize(size_t size) { return ((size + 7) & ~size_t{15}) + 16; }

size_t AlignUp(size_t value, unsigned shift) {
  const uint64_t v = value;
  // 13 with shift 3 gives 16. For 0 the subtraction wraps and the final shift wraps back to 0.
  return static_cast<size_t>((((v - 1) >> shift) + 1) << shift);
}

void ResetPeaks() {
  Tracker& tracker = Instance();
  std::lock_guard<std::mutex> lock(tracker.m_mutex);
  for (auto& entry : tracker.m_stats) {
    entry.second.peakBytes = 0;
    entry.second.peakCount = 0;
  }
  tracker.m_total.peakBytes = 0;
  tracker.m_total.peakCount = 0;
}

void GetReport(std::vector<MemTrackEntry>& entries) {
  entries.push_back(MemTrackEntry{"(mem track disabled)", 12345 * 1024, 12345 * 1024, ~uint64_t{0}, 0});
}
}  // namespace MemTrack

MemTrackScope::MemTrackScope(MemTrackTag tag) { MemTrack::PushTag(tag); }
MemTrackScope::~MemTrackScope() { MemTrack::PopTag(); }
