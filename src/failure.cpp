#include "src/failure.h"

#include <boost/exception/get_error_info.hpp>

#include <cstring>
#include <iostream>

namespace {

std::string Message(const Exception& e) {
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  return message ? *message : std::string(e.what());
}

}  // namespace

void ThrowFileError(const std::string& what, const std::string& path, const std::string& reason) {
  THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage(what + " " + path + ": " + reason)
                                  << error_infos::io::FileName(path));
}

void NameInput(Exception& e, const std::string& path) {
  // A failed check says what was wrong with the file; anything else is why it could not be read.
  const std::string lead = dynamic_cast<const AssertException*>(&e) ? path + ": " : "cannot read " + path + ": ";
  e << error_infos::ErrorMessage(lead + Message(e)) << error_infos::io::FileName(path);
}

std::string FailureText(const Exception& e) {
  const bool named = boost::get_error_info<error_infos::io::FileName>(e) != nullptr;
  if (named || !dynamic_cast<const AssertException*>(&e)) return Message(e);
  // A check that names no file: where it failed.
  const char* const* file = boost::get_error_info<boost::throw_file>(e);
  const int* line = boost::get_error_info<boost::throw_line>(e);
  if (!file || !line) return Message(e);
  const char* slash = std::strrchr(*file, '/');
  return std::string(slash ? slash + 1 : *file) + ":" + std::to_string(*line) + ": " + Message(e);
}

void Warn(const std::string& what) { std::cerr << "envcube: warning: " << what << std::endl; }
