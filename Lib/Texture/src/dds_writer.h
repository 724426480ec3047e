// Writing the DDS headers of the files the compressor makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "format_table.h"

namespace nvtt {

struct FileDescription {
  bool cube = false;
  int width = 0, height = 0, levels = 1;
  const FormatEntry* format = nullptr;
  Container container = Container_DDS;
};

// Magic, 124-byte header and the 20-byte DX10 header.
constexpr size_t kMaxDdsHeaderBytes = 148;

// The header bytes of writeDdsHeader into out (kMaxDdsHeaderBytes at least); returns their count.
size_t ddsHeaderBytes(const FileDescription& description, uint8_t* out);

// Magic, header and, when the container asks for it or the format needs it, the
// DX10 header. False when the write fails.
bool writeDdsHeader(std::FILE* file, const FileDescription& description);

}  // namespace nvtt
