// Thrown when a named-argument message cannot be formatted; carries the
// formatter's text and the error_infos::FormatContext value.
#pragma once

#include "Lib/Core/exc_util.h"

// Unlike the other own exceptions, Exception is a non-virtual base here.
class FormatException : public Exception {};
