// The rows of the lat-long resampling, eight texels at a time, compiled once
// per instruction set (latlong_rows_*.cpp including latlong_rows.inc). Each
// lane takes exactly the operations of the one-texel functions it stands for
// (GetTexelDirection, PortableAtan2, PortableAcos, SampleBilinear), all IEEE
// basic operations, so every path gives their bits.
#pragma once

#include "src/latlong_input.h"

// Rows [rowBegin, rowEnd) of face `face` (edge `size`) into out, RGBA texels
// from row 0.
namespace latlong_avx2 {
void ResampleRows(const LatLongImage& image, int face, int size, int rowBegin, int rowEnd, float* out);
}
namespace latlong_baseline {
void ResampleRows(const LatLongImage& image, int face, int size, int rowBegin, int rowEnd, float* out);
}
