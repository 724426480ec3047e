#include "Lib/Core/exc_util.h"

#include "Lib/Core/exc_registries.h"

#include <iostream>

// Defined in this order so that start-up builds the report registries before
// the hook and exit destroys them after it.
namespace exc_util {
std::vector<DetailWriter> g_detailWriters;
std::map<std::type_index, ExceptionTypeEntry> g_exceptionTypes;
}  // namespace exc_util

std::function<void(const Exception&)> g_throwHook;

namespace {
thread_local bool g_throwHookEnabled = true;
}

void NotifyThrowHook(const Exception& e) {
  if (g_throwHookEnabled && g_throwHook) g_throwHook(e);
}

namespace exc_util {
bool IsThrowHookEnabled() { return g_throwHookEnabled; }
void SetThrowHookEnabled(bool enabled) { g_throwHookEnabled = enabled; }

bool IsDebuggerAttached() {
  // Reported at line 150, where logs of programs sharing the library expect it.
  AssertFailed("false", __FILE__, 150, __PRETTY_FUNCTION__);
}
}  // namespace exc_util

ThrowHookScope::ThrowHookScope(bool enabled) : m_previous(g_throwHookEnabled) { g_throwHookEnabled = enabled; }
ThrowHookScope::~ThrowHookScope() { g_throwHookEnabled = m_previous; }

void AssertFailed(const char* expression, const char* file, int line, const char* function) {
  std::cout << file << ":" << line << ": ";
  if (function) std::cout << function << ": ";
  std::cout << "Assertion `" << expression << "' failed." << std::endl;
  exc_util::BreakIntoDebugger();
  ThrowWithLocation(AssertException() << error_infos::ErrorMessage(std::string("Assertion `") + expression + "' failed."),
                    function, file, line);
}

void VerifyFailed(const char* expression, const char* file, int line) {
  std::cout << file << ":" << line << ": Verification of `" << expression << "' failed." << std::endl;
}
