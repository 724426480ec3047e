// The catalog reader behind Boost.Locale's gettext callback.
//
// Boost.Locale asks for each candidate file of each domain while it builds a
// message facet, once for the narrow and once for the wide facet. Each file
// is read once, checked by MoCatalogFault, and handed over as the very bytes
// checked, so a file replaced after its check cannot slip past it. A file
// that cannot be opened is handed over as missing, as Boost.Locale's own
// reader does; so is one that cannot be read or fails its check, after one
// line on standard error naming it and the reason.
#pragma once

#include <map>
#include <string>
#include <vector>

class CheckedCatalogReader {
 public:
  // The callback's signature: the path Boost.Locale built and the encoding of
  // the locale being generated; an empty vector for a missing file.
  std::vector<char> operator()(const std::string& path, const std::string& encoding);

 private:
  std::map<std::string, std::vector<char>> m_read;
};
