// Locales for the lang_util tests, generated once per process.
#pragma once

#include <boost/locale/generator.hpp>

#include <locale>

inline const std::locale& EnglishLocale() {
  static const std::locale loc = boost::locale::generator()("en_US.UTF-8");
  return loc;
}

inline const std::locale& GermanLocale() {
  static const std::locale loc = boost::locale::generator()("de_DE.UTF-8");
  return loc;
}
