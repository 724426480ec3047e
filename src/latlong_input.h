// Lat-long input: one equirectangular RGBE panorama resampled into six faces.
//
// +Z is up: the panorama's top row (row h - 1, the file's first scanline) looks
// along +Z, its middle column along +X, column (w - 1) / 4 along +Y; the first
// and last columns both look along -X and are not blended with each other.
#pragma once

#include "src/cube_image_data.h"

#include <array>
#include <string>

class ThreadPool;

// A panorama in the layout the RGBE reader gives, so that it is held once:
// width x height texels of R, G, B, row 0 first, owned elsewhere. Alpha is 1.
struct LatLongImage {
  int width = 0;
  int height = 0;
  const float* rgb = nullptr;
};

// Bilinear sample (R, G, B, A) at the real position (u, v), 0 <= u <= width - 1
// and 0 <= v <= height - 1; neighbours past the last column or row are taken at the edge.
std::array<float, 4> SampleBilinear(const LatLongImage& image, float u, float v);

// Fills the six faces of `data` with size x size texels sampled from `image`
// in each texel centre's direction. With a pool the rows run as its tasks;
// the texels are the same bits either way.
void ResampleLatLong(const LatLongImage& image, int size, CubeImageData& data, ThreadPool* pool);

// Reads `file` and resamples it on the calling thread's pool into RGBA faces
// of edge `size`, timed as "transform"; the panorama is freed before return.
void GetCubeImageDataFromLatLong(const std::string& file, int size, CubeImageData& data);
