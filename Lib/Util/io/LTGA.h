// TGA images: uncompressed and run-length true-colour or grey pixels of 8 to
// 32 bits, no colour map, and a 2 x 2 box filter to halve them.
//
// Safe on untrusted files: LTGA::Load and ReadData never read or write outside
// their buffers, allocate no more than the file's remaining bytes can fill,
// and fail (false, a line on standard error) rather than report pixels they
// never read; an allocation that fails is a failed load too. ScaleDown's
// preconditions are programmer errors (assertions).
#pragma once

#include <cstdint>
#include <istream>
#include <string>

enum class LImageType : int32_t { itUndefined = 0, itRGB = 1, itRGBA = 2, itGray = 3 };

class LTGA {
 public:
  LTGA() = default;
  // Loads the file; when that fails, prints a line on standard error and
  // holds a 4 x 4 black 24-bit image instead.
  explicit LTGA(const std::string& path);
  LTGA(LTGA&& other) noexcept;
  LTGA(const LTGA&) = delete;
  LTGA& operator=(const LTGA&) = delete;
  ~LTGA();

  // Releases the pixels and zeroes every field.
  void Clear();
  // True when an image was loaded. The path is opened as given (no UTF-8 decoding).
  bool Load(const std::string& path);
  // Pixel-format code for callers: 3 for itRGBA, 0 for itGray, 2 otherwise.
  int32_t GetFormat() const;
  // Halves width and height with a 2 x 2 box filter; an odd last column or row is dropped.
  void ScaleDown();

  // width x height pixels of m_bpp / 8 bytes, rows in file order. 24- and
  // 32-bit true colour is red, green, blue (, alpha); all else keeps file order.
  uint8_t* m_pixels = nullptr;
  uint32_t m_bpp = 0;
  uint32_t m_alphaBits = 0;
  uint32_t m_height = 0;
  uint32_t m_width = 0;
  LImageType m_Type = LImageType::itUndefined;
  bool m_loaded = false;
};

// Reads exactly count bytes into dest; on a short read prints what it got on
// standard error and returns false.
bool ReadData(std::istream& in, uint8_t* dest, uint64_t count);
