// Radiance RGBE picture files (.hdr).
//
// LoadRgbe and the Read routines are safe on untrusted files: bad data gives
// an error line on standard error and a failure (an Exception from LoadRgbe),
// never a read outside the buffers or an allocation the file cannot back.
// The C-style routines return 0 on success and -1 on failure, after printing
// one line on standard error.
#pragma once

#include "Lib/Util/tools/texture_conversion_util.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tex_util {
// Row 0 of the result is the file's last scanline (bottom-up rows), 3 channels.
RawTextureContainer<float> LoadRgbe(const std::string& path);
// Writes flat pixels, the image's last row first; prints "wrote <path>".
void SaveRgbe(const std::string& path, const RawTexture<float>& img);
}  // namespace tex_util

enum RgbeErrorKind { rgbe_read_error = 0, rgbe_write_error = 1, rgbe_format_error = 2, rgbe_memory_error = 3 };

enum RgbeValidFlags { RGBE_VALID_PROGRAMTYPE = 1, RGBE_VALID_GAMMA = 2, RGBE_VALID_EXPOSURE = 4 };

struct RgbeHeaderInfo {
  int32_t valid;         // RgbeValidFlags
  char programtype[16];  // NUL-terminated
  float gamma;
  float exposure;
};

int RGBE_ReadHeader(FILE* fp, int32_t* width, int32_t* height, RgbeHeaderInfo* info);
int RGBE_WriteHeader(FILE* fp, int32_t width, int32_t height, const RgbeHeaderInfo* info);
int RGBE_ReadPixels(FILE* fp, float* data, int64_t numpixels);
int RGBE_WritePixels(FILE* fp, const float* data, int64_t numpixels);
int RGBE_ReadPixels_RLE(FILE* fp, float* data, int32_t scanline_width, int32_t num_scanlines);
int RGBE_WritePixels_RLE(FILE* fp, const float* data, int32_t scanline_width, int32_t num_scanlines);
int RGBE_WriteRuns(FILE* fp, const unsigned char* data, int32_t numbytes);

void FloatToRgbe(unsigned char rgbe[4], float red, float green, float blue);
void RgbeToFloat(float* red, float* green, float* blue, const unsigned char rgbe[4]);

// Prints the line of the error kind (with text for format and other errors) and returns -1.
int RgbeError(int rgbe_error_code, const char* msg);
