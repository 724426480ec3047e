#include "bc6h/bc6h.h"
#include "bc6h/bc6h_format.h"

#include <algorithm>
#include <cmath>

namespace nvtt {
namespace bc6h {

namespace {

int Quantize(float u, int bits) {
  int maxq = (1 << bits) - 1;
  int q = std::clamp(int(u * float(1 << bits) / 65536.0f), 0, maxq);
  int best = q;
  float bestDist = std::fabs(float(Unquantize(q, bits)) - u);
  for (int n : {q - 1, q + 1}) {
    if (n < 0 || n > maxq) continue;
    float d = std::fabs(float(Unquantize(n, bits)) - u);
    if (d < bestDist) bestDist = d, best = n;
  }
  return best;
}

}  // namespace

void EncodeBlock(const float rgb[16][3], uint8_t block[16]) {
  int h[16][3];
  float lo[3], hi[3];
  for (int c = 0; c < 3; ++c) lo[c] = 1e9f, hi[c] = -1e9f;
  for (int t = 0; t < 16; ++t)
    for (int c = 0; c < 3; ++c) {
      h[t][c] = FloatToHalf(rgb[t][c]);
      lo[c] = std::min(lo[c], float(h[t][c]));
      hi[c] = std::max(hi[c], float(h[t][c]));
    }
  const int mode = 10, bits = 10;
  int fields[kFieldCount] = {};
  int unq[2][3];
  for (int c = 0; c < 3; ++c) {
    fields[c] = Quantize((lo[c] + 0.5f) * 64.0f / 31.0f, bits);
    fields[3 + c] = Quantize((hi[c] + 0.5f) * 64.0f / 31.0f, bits);
    unq[0][c] = Unquantize(fields[c], bits);
    unq[1][c] = Unquantize(fields[3 + c], bits);
  }
  // Texel 0 is the anchor: its index must stay below 8, so it should sit nearer endpoint 0.
  long toLo = 0, toHi = 0;
  for (int c = 0; c < 3; ++c) {
    toLo += long(h[0][c] - lo[c]) * (h[0][c] - lo[c]);
    toHi += long(h[0][c] - hi[c]) * (h[0][c] - hi[c]);
  }
  if (toHi < toLo)
    for (int c = 0; c < 3; ++c) std::swap(fields[c], fields[3 + c]), std::swap(unq[0][c], unq[1][c]);
  int palette[16][3];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) palette[i][c] = FinishUnquantize(Interpolate(unq[0][c], unq[1][c], kWeights4[i]));
  uint8_t indices[16];
  for (int t = 0; t < 16; ++t) {
    long best = -1;
    for (int i = 0; i < (t == 0 ? 8 : 16); ++i) {
      long e = 0;
      for (int c = 0; c < 3; ++c) e += long(palette[i][c] - h[t][c]) * (palette[i][c] - h[t][c]);
      if (best < 0 || e < best) best = e, indices[t] = uint8_t(i);
    }
  }
  WriteBlock(mode, fields, indices, block);
}

}  // namespace bc6h
}  // namespace nvtt
