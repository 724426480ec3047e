/*
 * Tests MemTrack with tracking switched off. The size arithmetic and the add and remove
 * bookkeeping still work when called directly, while the tag functions change nothing and the
 * report is one fixed entry. Totals live in one shared Tracker guarded by its mutex, whereas each
 * thread has its own tag stack.
 */
#include "Lib/Util/MemTrack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

TEST(MemTrackBlockSize, RoundsSizePlusHeaderUpTo16) {
  struct Case {
    size_t size, block;
  };
  // The header takes 8 bytes: 8 + 8 fits one block of 16, but 9 + 8 = 17 needs 32.
  const Case cases[] = {{0, 16}, {1, 16}, {8, 16}, {9, 32}, {24, 32}, {25, 48}, {100, 112}, {4096, 4112}};
  for (const Case& c : cases) EXPECT_EQ(MemTrack::GetBlockSize(c.size), c.block) << "size " << c.size;
}

TEST(MemTrackAlignUp, RoundsUpToPowerOfTwo) {
  struct Case {
    size_t value;
    unsigned shift;
    size_t result;
  };
  // The shift is the base-2 logarithm of the alignment, so 4 means multiples of 16 and 0 leaves
  // the value as it is.
  const Case cases[] = {{0, 4, 0}, {0, 0, 0}, {1, 4, 16}, {16, 4, 16}, {17, 4, 32},
                        {5, 0, 5}, {1000, 3, 1000}, {1001, 3, 1008}};
  for (const Case& c : cases)
    EXPECT_EQ(MemTrack::AlignUp(c.value, c.shift), c.result) << c.value << " shift " << c.shift;
}

TEST(MemTrackStats, AddThenRemoveKeepsPeaks) {
  MemTrackStats stats;
  MemTrack::AddAllocation(stats, 1);
  EXPECT_EQ(stats.bytes, 16u);
  EXPECT_EQ(stats.count, 1);
  EXPECT_EQ(stats.peakBytes, 16u);
  EXPECT_EQ(stats.peakCount, 1);
  // Overhead is the block size less the requested size: 16 - 1 here, and 112 - 100 = 12 more
  // below.
  EXPECT_EQ(stats.overhead, 15);

  MemTrack::AddAllocation(stats, 100);
  EXPECT_EQ(stats.bytes, 128u);
  EXPECT_EQ(stats.peakBytes, 128u);
  EXPECT_EQ(stats.peakCount, 2);
  EXPECT_EQ(stats.overhead, 15 + 12);

  // Removal must be given the size used when adding, as the block size is worked out from it
  // again.
  MemTrack::RemoveAllocation(stats, 100);
  MemTrack::RemoveAllocation(stats, 1);
  EXPECT_EQ(stats.bytes, 0u);
  EXPECT_EQ(stats.count, 0);
  EXPECT_EQ(stats.overhead, 0);
  EXPECT_EQ(stats.peakBytes, 128u);
  EXPECT_EQ(stats.peakCount, 2);
}

TEST(MemTrackStats, ResetPeaksZeroesPeaksOfLiveRecords) {
  MemTrack::Tracker& tracker = MemTrack::Instance();
  static const char tag[] = "test";
  {
    // The lock ends with this block, leaving ResetPeaks free to take the mutex, which one thread
    // cannot lock twice.
    std::lock_guard<std::mutex> lock(tracker.m_mutex);
    MemTrack::AddAllocation(tracker.m_stats[tag], 24);
    MemTrack::AddAllocation(tracker.m_total, 24);
  }
  MemTrack::ResetPeaks();
  std::lock_guard<std::mutex> lock(tracker.m_mutex);
  for (MemTrackStats* stats : {&tracker.m_stats[tag], &tracker.m_total}) {
    // Peaks drop to zero, not to the 32 bytes still live. The next addition lifts them to the full
    // current level, 32 + 16 = 48.
    EXPECT_EQ(stats->peakBytes, 0u);
    EXPECT_EQ(stats->peakCount, 0);
    EXPECT_EQ(stats->bytes, 32u);
    EXPECT_EQ(stats->count, 1);
    MemTrack::AddAllocation(*stats, 1);
    EXPECT_EQ(stats->peakBytes, 48u);
    EXPECT_EQ(stats->peakCount, 2);
    MemTrack::RemoveAllocation(*stats, 1);
    // Takes back the earlier addition, since the tracker outlives this test.
    MemTrack::RemoveAllocation(*stats, 24);
  }
}

TEST(MemTrackTags, StackStaysUntrackedOnEveryThread) {
  EXPECT_FALSE(MemTrack::IsEnabled());
  auto check = [] {
    std::vector<MemTrackTag>& stack = MemTrack::GetTagStack();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_STREQ(stack.back(), "Untracked");
    EXPECT_EQ(&MemTrack::GetTagStack(), &stack);
    {
      MemTrackScope scope("Textures");
      MemTrack::PushTag("More");
      EXPECT_EQ(stack.size(), 1u);
      EXPECT_STREQ(MemTrack::GetTagStack().back(), "Untracked");
    }
    // Popping with nothing pushed must not remove the base entry.
    MemTrack::PopTag();
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_STREQ(stack.back(), "Untracked");
  };
  check();
  const std::vector<MemTrackTag>* mainStack = &MemTrack::GetTagStack();
  const std::vector<MemTrackTag>* otherStack = nullptr;
  std::thread worker([&] {
    check();
    otherStack = &MemTrack::GetTagStack();
  });
  worker.join();
  // Only addresses are compared; the worker's stack must not be read once its thread has ended.
  EXPECT_NE(otherStack, mainStack);
}

TEST(MemTrackReport, AppendsOneFixedEntry) {
  std::vector<MemTrackEntry> entries;
  MemTrack::GetReport(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0].name, "(mem track disabled)");
  EXPECT_EQ(entries[0].size, 12641280u);
  EXPECT_EQ(entries[0].peakSize, 12641280u);
  EXPECT_EQ(entries[0].count, ~uint64_t{0});
  EXPECT_EQ(entries[0].extra, 0u);
  // A second call appends to the vector without clearing it.
  MemTrack::GetReport(entries);
  EXPECT_EQ(entries.size(), 2u);
}

}  // namespace
