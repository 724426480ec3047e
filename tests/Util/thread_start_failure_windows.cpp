// Windows: the static link renames the calls to pthread_create to this
// function (--wrap, tests/Util/extra.cmake), and __real_pthread_create to the
// winpthreads one.
#include "tests/Util/thread_start_failure.h"

#include <pthread.h>

#include <cerrno>

extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg);

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  if (thread_start_failure::ShouldFail()) return EAGAIN;
  return __real_pthread_create(thread, attr, start, arg);
}
