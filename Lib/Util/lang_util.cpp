#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"

namespace lang_util {

// Start-up builds the locale before the mutex, exit destroys them in reverse.
std::locale g_utilLocale;
std::mutex g_timeMutex;

const std::locale& GetLocale() { return g_utilLocale; }
void SetLocale(const std::locale& loc) { g_utilLocale = loc; }

namespace detail {
void AssertFailedAt(const char* expression, int line, const char* function) {
  ::AssertFailed(expression, __FILE__, line, function);
}
}  // namespace detail

}  // namespace lang_util
