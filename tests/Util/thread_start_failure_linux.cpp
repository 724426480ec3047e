// Linux: this definition in the executable comes before the C library's, which
// it calls through the dynamic linker.
#include "tests/Util/thread_start_failure.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
  using Real = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pthread_create"));
  if (thread_start_failure::ShouldFail()) return EAGAIN;
  return real(thread, attr, start, arg);
}
