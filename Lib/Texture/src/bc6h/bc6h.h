// BC6H codec for the unsigned format (DXGI_FORMAT_BC6H_UF16): 4 x 4 texel blocks of
// three half-float channels in 16 bytes.
//
// DecodeBlock accepts any 16 bytes (reserved modes decode to zeros), so it is safe on
// untrusted input. The encoders take any float input: negatives and NaN become 0, values
// above 65504 (the largest half) saturate.
#pragma once

#include <cstdint>

namespace nvtt {
namespace bc6h {

// How hard the block search works. Thorough tries every partition and mode and refines
// further; it costs several times as much, which only small images can afford.
enum class Search { Fast, Thorough };
// The search EncodeImage gives an image: thorough for the smallest faces and mip levels.
Search ImageSearch(int width, int height);

// Encodes a width x height image given as three float planes (row by row) into
// ceil(w/4) * ceil(h/4) 16-byte blocks, row-major; partial edge blocks replicate edge
// texels. Runs on all cores; the bytes do not depend on the thread count.
void EncodeImage(const float* r, const float* g, const float* b, int width, int height, uint8_t* out);
// The same on `threads` threads (1 = the calling thread only; 0 = all cores).
void EncodeImage(const float* r, const float* g, const float* b, int width, int height, uint8_t* out,
                 int threads);

void EncodeBlock(const float rgb[16][3], uint8_t block[16], Search search = Search::Fast);

// The block encoder is compiled once per instruction set; EncodeBlock uses the best one the
// CPU has. All give the same bytes (tests compare them through these).
enum class EncoderPath { Baseline, Avx2, Avx512 };
bool HasEncoderPath(EncoderPath path);
// Makes EncodeBlock use `path` (one the CPU has) from now on; benchmarks measure the
// narrower paths on a machine that has a wider one with it.
void SelectEncoderPath(EncoderPath path);
// `path` must be one the CPU has.
void EncodeBlock(EncoderPath path, const float rgb[16][3], uint8_t block[16], Search search = Search::Fast);
void DecodeBlock(const uint8_t block[16], float rgb[16][3]);

// The decoded half-float bit patterns, before conversion to float.
void DecodeBlockHalf(const uint8_t block[16], uint16_t half[16][3]);

}  // namespace bc6h
}  // namespace nvtt
