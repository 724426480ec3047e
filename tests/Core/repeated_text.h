#pragma once

#include <string>

// piece, times times over: the long and deep texts of hostile inputs.
inline std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}
