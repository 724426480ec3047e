// Readable reports of exceptions: a title, the text for the user and the
// full text (the user text followed by where the exception was thrown).
#pragma once

#include "Lib/Core/exc_util.h"

#include <functional>
#include <ostream>
#include <string>
#include <typeindex>

struct ExceptionReport {
  std::string title;
  std::string userText;
  std::string text;  // always begins with userText
};

namespace exc_util {
// The report of a caught own exception, shaped by the registered type names
// and detail writers.
ExceptionReport GetExceptionReport(const Exception& e);

// The report of the exception being handled; call it only inside a catch block.
ExceptionReport GetUnhandledExceptionReport();

// Registration is for start-up: the registries are not locked.
void AddDetailWriter(std::function<void(const boost::exception&, std::ostream&)> writer);
void RegisterExceptionType(const std::type_index& type, const std::string& name, const std::string& description);
}  // namespace exc_util
