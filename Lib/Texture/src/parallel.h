// The library's own parallel loop: work is split into index ranges handed to
// the caller and to threads that the library keeps. Every caller computes each index the same way whichever
// thread takes it, so results do not depend on the thread count.
#pragma once

#include <cstddef>
#include <functional>

namespace nvtt {

// Threads the loops (and the BC6H encoder) may use; 0, the default, means one
// per hardware thread. Setting 1 gives the single-threaded reference run.
void setThreadCount(int threads);
int threadCount();  // the resolved count, at least 1

// Calls body(begin, end) on disjoint ranges that cover [0, count), each at
// least `grain` indices long except the last, and returns when all are done.
// Small counts stay on the calling thread, and so does a loop inside a loop's
// body or one that starts while another thread's loop holds the threads. An
// exception from body is rethrown once every range in progress has ended.
void parallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body);
// The same on at most maxThreads threads, the caller included.
void parallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body,
                 int maxThreads);

// parallelFor over `count` items of `itemBytes` each, stored from `out`: each
// range ends at the first item that reaches a 2 MB boundary of the address. A
// page cache backs a mapped file with folios of up to that size, and two
// threads filling one folio wait on each other at every fault.
void parallelForStored(const void* out, size_t count, size_t itemBytes,
                       const std::function<void(size_t begin, size_t end)>& body);

// memcpy of a large block split over the threads: into fresh pages, each
// thread takes its own page faults.
void parallelCopy(const void* from, size_t size, void* to);

}  // namespace nvtt
