// Writing the DDS headers of the files the compressor makes.
#pragma once

#include <cstdio>

#include "format_table.h"

namespace nvtt {

struct FileDescription {
  bool cube = false;
  int width = 0, height = 0, levels = 1;
  const FormatEntry* format = nullptr;
  Container container = Container_DDS;
};

// Magic, header and, when the container asks for it or the format needs it, the
// DX10 header. False when the write fails.
bool writeDdsHeader(std::FILE* file, const FileDescription& description);

}  // namespace nvtt
