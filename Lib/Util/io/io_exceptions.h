// Exceptions of the file and directory functions; the path travels as an
// error_infos::io::FileName value.
#pragma once

#include "Lib/Core/exc_util.h"

namespace io {
struct IOException : virtual Exception {};
struct FileNotFoundException : virtual IOException {};
struct OpenException : virtual IOException {};
struct ReadException : virtual IOException {};
}  // namespace io
