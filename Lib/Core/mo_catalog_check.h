// Checks a gettext .mo catalog before Boost.Locale reads it.
//
// Boost.Locale's reader trusts the file: it follows offsets without bounds,
// adds them in 32 bits, divides by the hash table's size less 2, and throws
// from its charset conversion. A catalog passes when Boost.Locale can load it
// and look anything up in it without reading outside it, trapping or
// throwing:
// - magic number in either byte order, format revision 0 or 1 (any minor),
//   at least the header entry, at most kMaxMoCatalogBytes;
// - both string tables, every string and its terminating NUL inside the file
//   (64-bit arithmetic), the strings together no longer than the file;
// - no hash table, or one of at least 3 slots inside the file whose slots
//   name existing entries;
// - a charset in the header (entry 0, as Boost.Locale reads it) that
//   Boost.Locale's converters know, every original string (up to its first
//   NUL, as Boost.Locale converts it) and every translation valid in it, and
//   every translation writable in the locale's encoding when that differs;
// - a plural expression, when the header has one, that PluralExpressionFault
//   accepts.
//
// Safe on untrusted input; time and memory linear in the catalog's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Boost.Locale computes offsets into the catalog in 32-bit ints.
constexpr std::uint64_t kMaxMoCatalogBytes = 0x7FFFFFFF;

// Why the catalog must not be loaded, or "" when it passes. localeEncoding
// is the encoding of the locale the catalog is loaded for, as Boost.Locale's
// info facet names it (e.g. "utf-8").
std::string MoCatalogFault(const std::vector<char>& bytes, const std::string& localeEncoding);
