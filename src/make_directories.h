// Directories that outputs go into: the output directory, the debug folders.
#pragma once

#include <string>

// Creates `dir` (UTF-8, ending in '/') with its missing parents; an existing
// directory is left as it is. Throws, naming it, when it cannot be made.
void MakeDirectories(const std::string& dir);
