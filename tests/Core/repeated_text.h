#pragma once

#include <cstddef>
#include <string>

// piece, times times over: the long and deep texts of hostile inputs.
inline std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}
