// Builds small TGA files byte by byte: the 18-byte header, the image ID and
// the pixel data (raw pixels, or run-length packets from RunPacket and RawPacket).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tga_bytes {

using Bytes = std::vector<uint8_t>;

struct Header {
  uint8_t imageType = 2;
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t depth = 24;
  uint8_t descriptor = 0;
  uint8_t colourMapType = 0;
};

inline Bytes File(const Header& h, const Bytes& id, const Bytes& data) {
  Bytes out = {uint8_t(id.size()), h.colourMapType, h.imageType,
               // colour-map fields, then x and y origin: values a reader must skip
               1, 2, 3, 4, 5, 6, 7, 8, 9,
               uint8_t(h.width), uint8_t(h.width >> 8), uint8_t(h.height), uint8_t(h.height >> 8), h.depth,
               h.descriptor};
  out.insert(out.end(), id.begin(), id.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline Bytes Packet(uint8_t header, const Bytes& pixels) {
  Bytes out(1 + pixels.size(), header);
  std::copy(pixels.begin(), pixels.end(), out.begin() + 1);
  return out;
}

// A run packet: count (1 to 128) copies of one pixel.
inline Bytes RunPacket(unsigned count, const Bytes& pixel) { return Packet(uint8_t(0x80 | (count - 1)), pixel); }

// A raw packet of count pixels whose bytes follow.
inline Bytes RawPacket(unsigned count, const Bytes& pixels) { return Packet(uint8_t(count - 1), pixels); }

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace tga_bytes
