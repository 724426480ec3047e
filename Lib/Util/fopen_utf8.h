// C streams on files named by UTF-8 strings.
//
// Both check that mode and path are well-formed UTF-8 (mode first) and throw
// std::range_error("bad conversion") before anything is opened; the bytes are
// then passed to fopen/freopen unchanged, since Linux file names are bytes.
#pragma once

#include <cstdio>

FILE* fopen_utf8(const char* path, const char* mode);
// On a conversion failure the stream is left open and untouched.
FILE* freopen_utf8(const char* path, const char* mode, FILE* stream);
