/*
 * Loads catalogs through C stdio and remembers each path's result, so repeated requests are
 * answered from the map without touching the disk.
 */
#include "Lib/Core/checked_catalog_reader.h"

#include "Lib/Core/mo_catalog_check.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {
// Reads to the end, but stops one byte past the largest catalog, which is
// enough for the check to refuse it.
bool ReadAll(std::FILE* file, std::vector<char>& bytes) {
  constexpr std::size_t kChunk = 1 << 16;
  while (bytes.size() <= kMaxMoCatalogBytes) {
    const std::size_t before = bytes.size();
    bytes.resize(before + kChunk);
    // Trims the buffer to what arrived: a 70000-byte file gives 65536, then 4464 bytes, and that
    // short read ends the loop.
    bytes.resize(before + std::fread(bytes.data() + before, 1, kChunk, file));
    if (bytes.size() < before + kChunk) return !std::ferror(file);
  }
  // Reached after 32768 full chunks: 2^31 bytes, one more than kMaxMoCatalogBytes.
  return true;
}

std::vector<char> ReadChecked(const std::string& path, const std::string& encoding) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return {};
  std::vector<char> bytes;
  const std::string fault = ReadAll(file.get(), bytes) ? MoCatalogFault(bytes, encoding) : "cannot be read";
  if (fault.empty()) return bytes;
  std::cerr << "Skipped catalog \"" << path << "\": " << fault << std::endl;
  return {};
}
}  // namespace

std::vector<char> CheckedCatalogReader::operator()(const std::string& path, const std::string& encoding) {
  auto read = m_read.find(path);
  // Empty results are kept too, so a refused catalog is reported once. The key omits the encoding:
  // use one reader per locale encoding.
  if (read == m_read.end()) read = m_read.emplace(path, ReadChecked(path, encoding)).first;
  return read->second;
}
