// Thread starts in the test executable pass through a hook, so that a test can
// make the n-th start fail the way an exhausted system would (EAGAIN). Each
// platform reaches pthread_create its own way.
#pragma once

namespace thread_start_failure {

// Starts after the next `starts` fail; -1 lets every start through.
void FailAfter(int starts);

// The hook's decision for one start: true when it is to fail.
bool ShouldFail();

}  // namespace thread_start_failure
