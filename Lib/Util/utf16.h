// Strict conversions between UTF-8 and UTF-16, for the border with Windows'
// wide-character interfaces. Text that the other form cannot hold exactly
// (overlong forms, encoded or unpaired surrogates, cut-off sequences, code
// points above U+10FFFF) throws std::range_error("bad conversion"). A leading
// byte-order mark is an ordinary character.
#pragma once

#include <string>

std::u16string Utf8ToUtf16(const char* text);
std::string Utf16ToUtf8(const char16_t* text);
