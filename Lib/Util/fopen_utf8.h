// C streams on files named by UTF-8 strings.
//
// Both check that mode and path are well-formed UTF-8 (mode first) and throw
// std::range_error("bad conversion") before anything is opened. On Linux the
// bytes then go to fopen/freopen unchanged, since file names are bytes; on
// Windows their UTF-16 form goes to _wfopen/_wfreopen.
#pragma once

#include <cstdio>

FILE* fopen_utf8(const char* path, const char* mode);
// On a conversion failure the stream is left open and untouched.
FILE* freopen_utf8(const char* path, const char* mode, FILE* stream);
