// Boost.Locale's narrow and wide message facets, made as Intl makes them but
// from one catalog held in memory: locale "de_DE.UTF-8", one domain.
#pragma once

#include <boost/locale/gnu_gettext.hpp>

#include <cstdlib>
#include <exception>
#include <locale>
#include <string>
#include <vector>

// A catalog that passed MoCatalogFault must load: anything thrown is a finding.
inline std::locale CatalogLocale(const std::vector<char>& bytes) {
  namespace gettext = boost::locale::gnu_gettext;
  gettext::messages_info messages;
  messages.language = "de";
  messages.country = "DE";
  messages.encoding = "utf-8";
  messages.domains.emplace_back("main");
  messages.paths.push_back("catalogs");
  messages.callback = [&bytes](const std::string&, const std::string&) { return bytes; };
  try {
    const std::locale narrow(std::locale::classic(), gettext::create_messages_facet<char>(messages));
    return std::locale(narrow, gettext::create_messages_facet<wchar_t>(messages));
  } catch (const std::exception&) {
    std::abort();
  }
}

// Counts at the edges of int, where a plural expression could trap.
constexpr int kCounts[] = {-2147483647 - 1, -2147483647, -1, 0, 1, 2, 11, 2147483647};
