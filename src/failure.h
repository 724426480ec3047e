// The tool's failures, each told in one line on standard error: which file or
// which check, and why.
#pragma once

#include "Lib/Core/exc_util.h"

#include <string>

// Throws an Exception with the message `what`, " ", the path, ": " and the
// reason, e.g. "cannot write sky/skybox.dds: Is a directory"; the path is
// attached as the file name.
[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, const std::string& reason);

// Names the input `path` in a failure raised while reading or checking it.
void NameInput(Exception& e, const std::string& path);

// The text of the standard-error line for a failure that ended the run.
std::string FailureText(const Exception& e);

// Something the user should know while the run goes on: one line on standard
// error, "envcube: warning: " and `what`.
void Warn(const std::string& what);
