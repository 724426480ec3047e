// Linux: arguments are the bytes the shell passed, and streams have no text mode.
#include "src/process_entry.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void UseBinaryStandardStreams() {}
