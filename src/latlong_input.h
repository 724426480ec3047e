// Lat-long input: one equirectangular RGBE panorama resampled into six faces.
//
// +Z is up: the panorama's top row (row h - 1, the file's first scanline) looks
// along +Z, its middle column along +X, column (w - 1) / 4 along +Y; the first
// and last columns both look along -X and are not blended with each other.
#pragma once

#include "src/cube_image_data.h"

#include <array>
#include <string>
#include <vector>

class ThreadPool;

struct LatLongImage {
  int width = 0;
  int height = 0;
  std::vector<float> rgba;  // width x height texels of R, G, B, A, row 0 first
};

// Bilinear sample at the real position (u, v), 0 <= u <= width - 1 and
// 0 <= v <= height - 1; neighbours past the last column or row are taken at the edge.
std::array<float, 4> SampleBilinear(const LatLongImage& image, float u, float v);

// Fills the six faces of `data` with size x size texels sampled from `image`
// in each texel centre's direction. With a pool the rows run as its tasks;
// the texels are the same bits either way.
void ResampleLatLong(const LatLongImage& image, int size, CubeImageData& data, ThreadPool* pool);

// Reads `file`, widens it to RGBA and resamples it on the calling thread's
// pool into faces of edge `size`, timed as "transform".
void GetCubeImageDataFromLatLong(const std::string& file, int size, CubeImageData& data);
