// The system's exceptions, assertions and throw hook.
//
// Every own exception derives from Exception and carries its data as
// boost::error_info values; every own throw goes through ThrowWithLocation.
#pragma once

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

#include <exception>
#include <functional>
#include <string>

namespace error_infos {
struct tag_error_message;
struct tag_format;
namespace io {
struct tag_file_name;
}

using ErrorMessage = boost::error_info<tag_error_message, std::string>;
using FormatContext = boost::error_info<tag_format, std::string>;
namespace io {
using FileName = boost::error_info<tag_file_name, std::string>;
}
}  // namespace error_infos

struct Exception : virtual std::exception, virtual boost::exception {};

struct AssertException : virtual Exception {};

// Process-wide hook offered every own exception before it is thrown.
// Assign it only while no other thread can throw.
extern std::function<void(const Exception&)> g_throwHook;

void NotifyThrowHook(const Exception& e);

namespace exc_util {
bool IsThrowHookEnabled();
void SetThrowHookEnabled(bool enabled);

// Stops in an attached debugger (a tracer on Linux); returns at once without one.
void BreakIntoDebugger();

// Never returns a value: kept for programs that share the library.
bool IsDebuggerAttached();

template <class E>
[[noreturn]] void ThrowAttached(const E& e) {
  NotifyThrowHook(e);
  throw e;
}
}  // namespace exc_util

// Enables or disables the throw hook for the calling thread until the scope ends.
class ThrowHookScope {
 public:
  explicit ThrowHookScope(bool enabled);
  ~ThrowHookScope();
  ThrowHookScope(const ThrowHookScope&) = delete;
  ThrowHookScope& operator=(const ThrowHookScope&) = delete;

 private:
  bool m_previous;
};

template <class E>
[[noreturn]] void ThrowWithLocation(const E& e, const char* function, const char* file, int line) {
  e << boost::throw_function(function) << boost::throw_file(file) << boost::throw_line(line);
  exc_util::ThrowAttached(e);
}

[[noreturn]] void AssertFailed(const char* expression, const char* file, int line, const char* function);
void VerifyFailed(const char* expression, const char* file, int line);

// Checks that stay in every build: a failed LIB_ASSERT reports and throws
// AssertException, a failed LIB_VERIFY reports and carries on.
#define LIB_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::AssertFailed(#expr, __FILE__, __LINE__, __PRETTY_FUNCTION__))
#define LIB_VERIFY(expr) ((expr) ? static_cast<void>(0) : ::VerifyFailed(#expr, __FILE__, __LINE__))

#define THROW_WITH_LOCATION(e) ::ThrowWithLocation((e), __PRETTY_FUNCTION__, __FILE__, __LINE__)
