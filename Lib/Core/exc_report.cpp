/*
 * Builds exception reports as text. A caught own exception is looked up by its type in the
 * registry that RegisterExceptionType fills, then handed to each writer added by AddDetailWriter.
 * An exception of unknown type is rethrown and described by Boost instead. Both paths copy one
 * growing stream twice, first for the user text and later for the full text.
 */
#include "Lib/Core/exc_report.h"

#include "Lib/Core/exc_registries.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace exc_util {
namespace {
// The compiler's type names are mangled; the title should be readable.
std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so it has to be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

void WriteDiagnosticOfCurrentException(std::ostream& out) {
  try {
    // A bare throw with no exception being handled ends in std::terminate.
    throw;
  } catch (const boost::exception&) {
    out << boost::current_exception_diagnostic_information(true);
  } catch (const std::exception&) {
    out << boost::current_exception_diagnostic_information(true);
  } catch (...) {
    out << "No diagnostic information available.";
  }
}
}  // namespace

ExceptionReport GetExceptionReport(const Exception& e) {
  ExceptionReport report;
  std::string description;
  // typeid gives the dynamic type and the match is exact: a class derived from a registered one
  // gets its own demangled name and no description.
  const auto entry = g_exceptionTypes.find(std::type_index(typeid(e)));
  if (entry != g_exceptionTypes.end()) {
    report.title = entry->second.name;
    description = entry->second.description;
  } else {
    report.title = ReadableTypeName(typeid(e));
  }

  std::ostringstream out;
  out << "Exception type: " << report.title << "\n\n";
  if (!description.empty()) out << description << "\n\n";
  out << "Details:\n\n";
  const boost::exception& details = e;
  // Writers run in registration order and supply their own spacing.
  for (const DetailWriter& writer : g_detailWriters) writer(details, out);
  // Taken before the throw location is added, which keeps file, line and function out of the user
  // text.
  report.userText = out.str();

  // Null when the exception carries no file; the line number is then left out too.
  if (const char* const* file = boost::get_error_info<boost::throw_file>(e)) {
    out << "In file: " << *file;
    if (const int* line = boost::get_error_info<boost::throw_line>(e)) out << ':' << *line;
    out << "\n\n";
  }
  if (const char* const* function = boost::get_error_info<boost::throw_function>(e))
    out << "In function: " << *function << "\n\n";
  report.text = out.str();
  return report;
}

ExceptionReport GetUnhandledExceptionReport() {
  ExceptionReport report;
  report.title = "Internal error";
  std::ostringstream out;
  out << "Unhandled exception\n\n";
  report.userText = out.str();
  out << "Details:\n\n";
  WriteDiagnosticOfCurrentException(out);
  report.text = out.str();
  return report;
}

void AddDetailWriter(std::function<void(const boost::exception&, std::ostream&)> writer) {
  g_detailWriters.push_back(std::move(writer));
}

void RegisterExceptionType(const std::type_index& type, const std::string& name, const std::string& description) {
  ExceptionTypeEntry entry{name, description};
  // Registering a type again replaces its entry, whereas a writer added twice runs twice.
  g_exceptionTypes[type] = std::move(entry);
}
}  // namespace exc_util
