/*
 * Creates directories through std::filesystem and turns a reported error code into
 * ThrowFileError's exception.
 */
#include "src/make_directories.h"

#include "src/failure.h"

#include <filesystem>

void MakeDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(dir), ec);
  if (ec) ThrowFileError("cannot create directory", dir, ec.message());
}
