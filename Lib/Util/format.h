// Messages with named placeholders: Format("{minutes} min {seconds} s",
// fmt::arg("seconds", 30), fmt::arg("minutes", 2)) gives "2 min 30 s".
//
// Safe on untrusted formats (translated texts come from mods): a broken
// format, or a width or precision above kMaxFieldSize, throws FormatException
// with fmt's text and an account of the call; nothing is printed.
//
// The bound holds in every field up to the first one that fmt itself rejects,
// for every argument type Format takes: fmt's built-in types (integers of any
// width, 128 bits included, floating point, strings, pointers), chrono
// durations and system-clock time points, and std::tm (their formatters come
// from <fmt/chrono.h>). An argument of any other type does not compile: its
// formatter could read a width the check does not know of.
#pragma once

#include "Lib/Core/exc_util.h"
#include "Lib/Util/format_exception.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>

namespace format_detail {
// fmt honours widths up to INT_MAX: one placeholder of a hostile text could
// ask for gigabytes.
constexpr int kMaxFieldSize = 1000;

// How fmt reads what follows a field's ":", by the type of its argument.
enum class SpecGrammar : unsigned char {
  Standard,       // [[fill]align][sign][#][0][width][.precision][L][type]
  Duration,       // [[fill]align][width][L] then %-directives and text
  FloatDuration,  // as Duration, with a precision after the width
  Calendar,       // %-directives and text only
};

template <class T>
struct IsDuration : std::false_type {};
template <class Rep, class Period>
struct IsDuration<std::chrono::duration<Rep, Period>> : std::true_type {};
template <class T>
struct IsSystemTime : std::false_type {};
template <class D>
struct IsSystemTime<std::chrono::time_point<std::chrono::system_clock, D>> : std::true_type {};

template <class T>
constexpr SpecGrammar GrammarOf() {
  if constexpr (IsDuration<T>::value) {
    return std::is_floating_point_v<typename T::rep> ? SpecGrammar::FloatDuration : SpecGrammar::Duration;
  } else if constexpr (std::is_same_v<T, std::tm> || IsSystemTime<T>::value) {
    return SpecGrammar::Calendar;
  } else {
    static_assert(fmt::detail::mapped_type_constant<T, fmt::format_context>::value != fmt::detail::type::custom_type,
                  "Format bounds the fields of fmt's built-in types, chrono durations, time points and std::tm only");
    return SpecGrammar::Standard;
  }
}

// The value type of a named argument, fmt::arg(name, value).
template <class NamedArg>
struct NamedValue;
template <class Char, class T>
struct NamedValue<fmt::detail::named_arg<Char, T>> {
  using type = T;
};
template <class NamedArg>
using NamedValueOf = typename NamedValue<std::remove_cv_t<std::remove_reference_t<NamedArg>>>::type;

// Throws fmt::format_error("number is too big") for a width or precision above
// kMaxFieldSize, written in the format or taken from an argument; grammars
// holds one entry per argument, in the order of args.
void CheckFieldSizes(std::string_view format, fmt::format_args args, const SpecGrammar* grammars,
                     std::size_t argCount);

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
    static constexpr std::array<format_detail::SpecGrammar, sizeof...(Args)> grammars = {
        format_detail::GrammarOf<format_detail::NamedValueOf<Args>>()...};
    format_detail::CheckFieldSizes(format, packed, grammars.data(), grammars.size());
    return fmt::vformat(format, packed);
  } catch (const fmt::format_error& e) {
    ThrowWithLocation(FormatException() << error_infos::ErrorMessage(e.what())
                                        << error_infos::FormatContext(MakeFormatInfo(format, args...)),
                      __PRETTY_FUNCTION__, __FILE__, format_detail::kThrowLine);
  }
}
