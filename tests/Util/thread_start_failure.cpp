/*
 * Counts thread starts down in one shared atomic.
 */
#include "tests/Util/thread_start_failure.h"

#include <atomic>

namespace thread_start_failure {

namespace {
std::atomic<int> g_startsLeft{-1};  // -1: never fail
}

void FailAfter(int starts) { g_startsLeft = starts; }

bool ShouldFail() {
  int left = g_startsLeft.load();
  // Stops at 0, since -1 would let starts through again: after FailAfter(2), the third start and
  // later ones fail.
  while (left > 0 && !g_startsLeft.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

}  // namespace thread_start_failure
