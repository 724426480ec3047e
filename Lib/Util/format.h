// Messages with named placeholders: Format("{minutes} min {seconds} s",
// fmt::arg("seconds", 30), fmt::arg("minutes", 2)) gives "2 min 30 s".
//
// Safe on untrusted formats (translated texts come from mods): a broken
// format, or a width or precision above kMaxFieldSize, throws FormatException
// with fmt's text and an account of the call; nothing is printed.
#pragma once

#include "Lib/Core/exc_util.h"
#include "Lib/Util/format_exception.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace format_detail {
// fmt honours widths up to INT_MAX: one placeholder of a hostile text could
// ask for gigabytes.
constexpr int kMaxFieldSize = 1000;

// Throws fmt::format_error("number is too big") for a width or precision above
// kMaxFieldSize, written in the format or taken from an argument.
void CheckFieldSizes(std::string_view format, fmt::format_args args);

// The line reported for a failed Format, which logs of programs sharing the
// library expect.
constexpr int kThrowLine = 42;
}  // namespace format_detail

// The format and every argument's name and value, one line each.
template <class... Args>
std::string MakeFormatInfo(const std::string& format, const Args&... args) {
  std::string info = "formatting \"" + format + "\":\n";
  ((info += " with \"", info += args.name, info += "\" = ", info += fmt::format("{}", args.value), info += '\n'), ...);
  return info;
}

// Each argument is a named argument, fmt::arg(name, value).
template <class... Args>
std::string Format(const std::string& format, Args&&... args) {
  try {
    const auto packed = fmt::make_format_args(args...);
    format_detail::CheckFieldSizes(format, packed);
    return fmt::vformat(format, packed);
  } catch (const fmt::format_error& e) {
    ThrowWithLocation(FormatException() << error_infos::ErrorMessage(e.what())
                                        << error_infos::FormatContext(MakeFormatInfo(format, args...)),
                      __PRETTY_FUNCTION__, __FILE__, format_detail::kThrowLine);
  }
}
