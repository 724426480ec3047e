// Resampling for mip levels and the maximum extent.
#pragma once

#include <nvtt/nvtt.h>

#include <cstddef>
#include <cstdint>

namespace nvtt {

// Four float channels of a width x height image as they lie in memory: texel i
// of channel c is the float at channel[c] + i * texelBytes (planar: 4,
// interleaved RGBA: 16). Bytes, so that packed input needs no cast.
struct ImageView {
  const uint8_t* channel[4] = {nullptr, nullptr, nullptr, nullptr};
  size_t texelBytes = 0;
  int width = 0, height = 0;

  static ImageView planes(const Surface& surface);            // slice 0
  static ImageView rgba32f(const void* texels, int width, int height);  // interleaved R, G, B, A
};

// src resized to width x height by an exact area (box) filter on the values
// as they are (linear light, no gamma round trip): each destination texel is
// the mean of the source area it covers, partly covered source texels
// weighted by the covered fraction. Halving an odd extent n thus gives texels
// covering n / floor(n / 2) source texels each. All four channels; rows are
// made in parallel, each the same way whatever the thread count. dst keeps
// its planes when it already has this size (slice 0 is written); false for an
// empty source or size.
bool boxResize(const ImageView& src, int width, int height, Surface& dst);

}  // namespace nvtt
