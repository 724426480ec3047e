// Resampling for mip levels and the maximum extent.
#pragma once

#include <nvtt/nvtt.h>

namespace nvtt {

// src (slice 0) resized to width x height by an exact area (box) filter on the
// values as they are (linear light, no gamma round trip): each destination
// texel is the mean of the source area it covers, partly covered source
// texels weighted by the covered fraction. Halving an odd extent n thus gives
// texels covering n / floor(n / 2) source texels each. All four channels.
Surface boxResize(const Surface& src, int width, int height);

}  // namespace nvtt
