/*
 * Keeps one process-wide set of temporary paths behind a mutex. The functions using the set take a
 * CleanupLock as a sign that the caller holds it; none locks or checks it.
 */
#include "src/interrupt_cleanup.h"

#include <set>

namespace {

struct Registry {
  std::mutex mutex;
  std::set<std::string> paths;
};

// Never destroyed: an interruption may come while the statics are torn down.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

CleanupLock LockCleanup() { return CleanupLock(TheRegistry().mutex); }

void RegisterTemporary(const CleanupLock&, const std::string& path) { TheRegistry().paths.insert(path); }

// A path that is not registered is ignored.
void ForgetTemporary(const CleanupLock&, const std::string& path) { TheRegistry().paths.erase(path); }

void ForEachRegisteredTemporary(const CleanupLock&, void (*visit)(const std::string& path)) {
  for (const std::string& path : TheRegistry().paths) visit(path);
}
