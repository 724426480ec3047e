// What the tool's entry needs of the platform: the arguments as UTF-8, and
// standard streams that pass the report's bytes on unchanged.
#pragma once

#include <string>
#include <vector>

// The program's arguments, argv[0] first, each as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and standard error in binary mode: "\n" stays one byte.
void UseBinaryStandardStreams();
