#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"

namespace lang_util {

// localtime_r and gmtime_r need no lock of their own; g_timeMutex still
// orders them with the asctime calls and with callers that lock it.

std::tm ThreadSafeLocalTime(const std::int64_t* t) {
  const std::lock_guard<std::mutex> lock(g_timeMutex);
  const std::time_t time = *t;
  std::tm result{};
  if (!localtime_r(&time, &result)) detail::AssertFailedAt("tm", 120, __PRETTY_FUNCTION__);
  return result;
}

std::tm* ThreadSafeLocalTime(const std::int64_t* t, std::tm* out) {
  *out = ThreadSafeLocalTime(t);
  return out;
}

std::tm ThreadSafeGmtime(const std::int64_t* t) {
  const std::lock_guard<std::mutex> lock(g_timeMutex);
  const std::time_t time = *t;
  std::tm result{};
  if (!gmtime_r(&time, &result)) detail::AssertFailedAt("tm", 136, __PRETTY_FUNCTION__);
  return result;
}

std::tm* ThreadSafeGmtime(const std::int64_t* t, std::tm* out) {
  *out = ThreadSafeGmtime(t);
  return out;
}

std::string ThreadSafeAsctime(const std::tm* tm) {
  const std::lock_guard<std::mutex> lock(g_timeMutex);
  const char* s = std::asctime(tm);
  if (!s) detail::AssertFailedAt("s", 152, __PRETTY_FUNCTION__);
  return s;
}

boost::gregorian::date DateFromTime(std::int64_t t) {
  const std::tm tm = ThreadSafeLocalTime(&t);
  // Checked here: the date's year type is 16 bits, and would wrap a far year.
  const long year = tm.tm_year + 1900L;
  if (year < 1400 || year > 9999) throw boost::gregorian::bad_year();
  return boost::gregorian::date(static_cast<unsigned short>(year), tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace lang_util
