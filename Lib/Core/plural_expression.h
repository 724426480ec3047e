// Checks the plural expression of a gettext catalog (the text after "plural="
// in its header), which Boost.Locale compiles when it loads the catalog and
// evaluates on every GetTextN.
//
// Boost.Locale's own parser recurses once per nesting level, its tree is
// evaluated and destroyed recursively, and it computes in int, so INT_MIN / -1
// traps. Accepted is only the form real catalogs use: n, decimal literals up
// to INT_MAX without leading zeros, comparisons, && || !, ?:, + - *, and / %
// by a positive literal; at most kMaxPluralLength bytes, and a syntax tree at
// most kMaxPluralDepth deep (a pair of parentheses counts as a level). Such an
// expression reads the same to Boost.Locale (same tokens, same precedence),
// and its evaluation never traps: + - * wrap as int arithmetic does.
//
// Safe on untrusted input: time linear in the length, recursion bounded by
// kMaxPluralDepth. Like Boost.Locale, the check stops at a NUL byte.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kMaxPluralLength = 1024;
constexpr int kMaxPluralDepth = 64;

// Why the expression is refused, or "" when it is accepted.
std::string PluralExpressionFault(const std::string& expression);
