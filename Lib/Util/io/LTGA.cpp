#include "Lib/Util/io/LTGA.h"

#include "Lib/Core/exc_util.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <utility>

// ScaleDown's checks report fixed line numbers, the ones that logs of programs
// sharing this library expect, wherever the code sits in this file.
#define LTGA_ASSERT_AT(expr, line) \
  ((expr) ? static_cast<void>(0) : ::AssertFailed(#expr, __FILE__, line, __PRETTY_FUNCTION__))
#define LTGA_VERIFY_AT(expr, line) ((expr) ? static_cast<void>(0) : ::VerifyFailed(#expr, __FILE__, line))

namespace {

void ReportShortRead(uint64_t asked, uint64_t got) {
  std::cerr << "ReadData: tried to read " << asked << " bytes, got " << got << "\n";
}

bool ReadByte(std::istream& in, uint8_t& value) { return ReadData(in, &value, 1); }

bool ReadUint16(std::istream& in, uint32_t& value) {
  uint8_t bytes[2];
  if (!ReadData(in, bytes, 2)) return false;
  value = bytes[0] | uint32_t(bytes[1]) << 8;
  return true;
}

// Bytes between the read position and the end of the file; 0 when the
// stream cannot seek, so that a pipe never backs an allocation.
uint64_t BytesLeft(std::istream& in) {
  const std::streamoff here = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(here);
  return here >= 0 && end > here ? uint64_t(end - here) : 0;
}

// Packets run across row ends. One that reaches past the last pixel is
// clipped to the pixels left, so nothing is written past the image.
bool DecodeRunLength(std::istream& in, uint8_t* out, uint64_t pixels, uint32_t pixelBytes) {
  while (pixels > 0) {
    uint8_t header;
    if (!ReadByte(in, header)) return false;
    const uint64_t count = std::min<uint64_t>((header & 127) + 1, pixels);
    if (header & 128) {
      uint8_t pixel[4];
      if (!ReadData(in, pixel, pixelBytes)) return false;
      if (pixelBytes == 1) {
        std::memset(out, pixel[0], count);
      } else {
        for (uint64_t i = 0; i < count; ++i) std::memcpy(out + i * pixelBytes, pixel, pixelBytes);
      }
    } else if (!ReadData(in, out, count * pixelBytes)) {
      return false;
    }
    out += count * pixelBytes;
    pixels -= count;
  }
  return true;
}

// Files store blue, green, red (, alpha).
void SwapRedAndBlue(uint8_t* p, uint64_t pixels, uint32_t pixelBytes) {
  for (uint64_t i = 0; i < pixels; ++i, p += pixelBytes) std::swap(p[0], p[2]);
}

uint32_t RoundedMean(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return (a + b + c + d + 2) >> 2; }

// Every byte of a pixel is averaged on its own.
void HalveBytes(const uint8_t* in, uint64_t stride, uint32_t pixelBytes, uint8_t* out, uint32_t width,
                uint32_t height) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* top = in + 2 * y * stride;
    const uint8_t* bottom = top + stride;
    for (uint32_t x = 0; x < width; ++x, top += 2 * pixelBytes, bottom += 2 * pixelBytes)
      for (uint32_t k = 0; k < pixelBytes; ++k)
        *out++ = uint8_t(RoundedMean(top[k], top[k + pixelBytes], bottom[k], bottom[k + pixelBytes]));
  }
}

// 16-bit true colour packs 5 bits of red, green and blue under an attribute
// bit; averaging its bytes would mix fields, so each channel is averaged and
// the attribute bit comes from the first pixel.
void Halve555(const uint8_t* in, uint64_t stride, uint8_t* out, uint32_t width, uint32_t height) {
  const auto at = [](const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); };
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* top = in + 2 * y * stride;
    const uint8_t* bottom = top + stride;
    for (uint32_t x = 0; x < width; ++x, top += 4, bottom += 4, out += 2) {
      const uint32_t p[4] = {at(top), at(top + 2), at(bottom), at(bottom + 2)};
      uint32_t value = p[0] & 0x8000;
      for (const int shift : {0, 5, 10}) {
        const auto field = [shift](uint32_t v) { return (v >> shift) & 31; };
        value |= RoundedMean(field(p[0]), field(p[1]), field(p[2]), field(p[3])) << shift;
      }
      out[0] = uint8_t(value);
      out[1] = uint8_t(value >> 8);
    }
  }
}

}  // namespace

bool ReadData(std::istream& in, uint8_t* dest, uint64_t count) {
  in.read(reinterpret_cast<char*>(dest), std::streamsize(count));
  const auto got = uint64_t(in.gcount());
  if (got == count) return true;
  ReportShortRead(count, got);
  return false;
}

LTGA::LTGA(const std::string& path) {
  if (Load(path)) return;
  std::cerr << "LTGA: there was an error reading " << path << "\n";
  m_pixels = new uint8_t[4 * 4 * 3]();
  m_bpp = 24;
  m_alphaBits = 0;
  m_height = 4;
  m_width = 4;
  m_Type = LImageType::itRGB;
  m_loaded = true;
}

LTGA::LTGA(LTGA&& other) noexcept
    : m_pixels(std::exchange(other.m_pixels, nullptr)),
      m_bpp(std::exchange(other.m_bpp, 0)),
      m_alphaBits(std::exchange(other.m_alphaBits, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_width(std::exchange(other.m_width, 0)),
      m_Type(std::exchange(other.m_Type, LImageType::itUndefined)),
      m_loaded(std::exchange(other.m_loaded, false)) {}

LTGA::~LTGA() { delete[] m_pixels; }

void LTGA::Clear() {
  delete[] m_pixels;
  m_pixels = nullptr;
  m_bpp = 0;
  m_alphaBits = 0;
  m_height = 0;
  m_width = 0;
  m_Type = LImageType::itUndefined;
  m_loaded = false;
}

bool LTGA::Load(const std::string& path) {
  if (m_loaded) Clear();
  m_loaded = false;

  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    std::cout << "LTGA: error loading '" << path << "': file not open\n";
    return false;
  }

  uint8_t idLength, colourMapType, imageType;
  if (!ReadByte(in, idLength) || !ReadByte(in, colourMapType) || !ReadByte(in, imageType)) return false;
  if (colourMapType == 1) return false;
  if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) return false;
  if (imageType == 3 || imageType == 11) m_Type = LImageType::itGray;
  const bool runLength = imageType >= 10;

  in.seekg(5 + 4, std::ios::cur);  // colour-map fields, x and y origin
  uint8_t depth, descriptor;
  if (!ReadUint16(in, m_width) || !ReadUint16(in, m_height) || !ReadByte(in, depth)) return false;
  m_bpp = depth;
  if (m_bpp != 8 && m_bpp != 16 && m_bpp != 24 && m_bpp != 32) return false;
  if (!ReadByte(in, descriptor)) return false;
  // The upper bits, the origin corner among them, are ignored: rows stay in file order.
  m_alphaBits = descriptor & 15;
  if (m_alphaBits != 0 && m_alphaBits != 8) return false;
  if (imageType == 2 || imageType == 10) m_Type = m_bpp == 32 ? LImageType::itRGBA : LImageType::itRGB;

  in.seekg(idLength, std::ios::cur);
  const uint64_t pixels = uint64_t(m_width) * m_height;
  const uint32_t pixelBytes = m_bpp / 8;
  const uint64_t size = pixels * pixelBytes;
  // The header alone may claim gigabytes: allocate only what the rest of the
  // file can fill. Run-length data need at least one run packet per 128 pixels.
  const uint64_t needed = runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : size;
  const uint64_t left = BytesLeft(in);
  if (left < needed) {
    ReportShortRead(needed, left);
    Clear();
    return false;
  }

  // A file can back more than there is memory for: 168 MB of run-length
  // packets fill 17 GB of pixels.
  m_pixels = new (std::nothrow) uint8_t[size];
  if (!m_pixels) {
    std::cerr << "LTGA: unable to allocate " << size << " bytes\n";
    Clear();
    return false;
  }
  const bool read = runLength ? DecodeRunLength(in, m_pixels, pixels, pixelBytes) : ReadData(in, m_pixels, size);
  if (!read) {
    Clear();
    return false;
  }
  m_loaded = true;
  if (m_Type != LImageType::itGray && pixelBytes >= 3) SwapRedAndBlue(m_pixels, pixels, pixelBytes);
  return true;
}

int32_t LTGA::GetFormat() const {
  switch (m_Type) {
    case LImageType::itRGBA:
      return 3;
    case LImageType::itGray:
      return 0;
    default:
      return 2;
  }
}

void LTGA::ScaleDown() {
  LTGA_ASSERT_AT(m_loaded, 296);
  LTGA_ASSERT_AT(m_pixels != nullptr, 297);
  LTGA_ASSERT_AT(m_width >= 2 && m_height >= 2, 298);
  LTGA_ASSERT_AT(m_Type != LImageType::itUndefined, 299);
  LTGA_VERIFY_AT(m_width % 2 == 0 && m_height % 2 == 0, 301);

  const uint32_t pixelBytes = m_bpp / 8;
  const uint32_t width = m_width / 2, height = m_height / 2;
  const uint64_t stride = uint64_t(m_width) * pixelBytes;
  auto* const out = new uint8_t[uint64_t(width) * height * pixelBytes];
  if (m_Type == LImageType::itRGB && m_bpp == 16)
    Halve555(m_pixels, stride, out, width, height);
  else
    HalveBytes(m_pixels, stride, pixelBytes, out, width, height);
  delete[] m_pixels;
  m_pixels = out;
  m_width = width;
  m_height = height;
}
