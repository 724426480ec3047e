// BC6H block encoder.
//
// Everything is measured on half-float bit patterns taken as integers: the format
// interpolates linearly in that space (up to the final 31/64 scaling), and equal steps
// there are nearly equal ratios of the values, so squared error on it is a log-like error
// that neither crushes a bright texel nor ignores the dark ones.
//
// Search: fit the whole block along its principal axis and try the four one-region modes;
// then rank the 32 two-region partitions by a cheap estimate (the spread off each
// region's principal axis plus the index quantisation along it), fully encode only the
// best few in the two-region modes, and refine the winner's endpoints by least squares on
// its indices.
#include "bc6h/bc6h.h"
#include "bc6h/bc6h_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nvtt {
namespace bc6h {

namespace {

constexpr float kMaxHalf = 31743.0f;  // 0x7BFF, 65504
constexpr int kPartitionsTried = 4;
constexpr int kRefinePasses = 2;

struct Texels {
  float v[16][3];
};

// A candidate block: mode, partition, the stored endpoint values as absolute numbers of
// the mode's precision (deltas are taken when packing), indices and error.
struct Encoding {
  int mode = -1;
  int partition = 0;
  int q[4][3] = {};
  uint8_t indices[16] = {};
  float error = 1e30f;
};

// For an interpolation weight 0..64, the nearest index of the 8 or 16 weights.
struct NearestIndex {
  uint8_t of3[65], of4[65];
  NearestIndex() {
    for (int w = 0; w <= 64; ++w) {
      of3[w] = of4[w] = 0;
      for (int i = 1; i < 8; ++i)
        if (std::abs(kWeights3[i] - w) < std::abs(kWeights3[of3[w]] - w)) of3[w] = uint8_t(i);
      for (int i = 1; i < 16; ++i)
        if (std::abs(kWeights4[i] - w) < std::abs(kWeights4[of4[w]] - w)) of4[w] = uint8_t(i);
    }
  }
};
const NearestIndex kNearest;

// The stored value whose unquantised, finished value lies nearest a half value.
int QuantizeEndpoint(float half, int bits) {
  // finish(u) = floor(u * 31 / 64) equals `half` for u in [half, half + 1) * 64 / 31.
  float u = (half + 0.5f) * (64.0f / 31.0f);
  int maxq = (1 << bits) - 1;
  if (bits >= 15) return std::clamp(int(u + 0.5f), 0, maxq);
  int q = std::clamp(int(u * float(1 << bits) * (1.0f / 65536.0f)), 0, maxq);
  int best = q;
  float bestDist = std::fabs(float(Unquantize(q, bits)) - u);
  if (q > 0) {
    float d = std::fabs(float(Unquantize(q - 1, bits)) - u);
    if (d < bestDist) bestDist = d, best = q - 1;
  }
  if (q < maxq) {
    float d = std::fabs(float(Unquantize(q + 1, bits)) - u);
    if (d < bestDist) best = q + 1;
  }
  return best;
}

// Picks each texel's index for a region's palette; returns the summed squared error.
// The anchor texel may only use the lower half of the indices.
float AssignIndices(const Texels& tx, const int palette[16][3], int levels, uint32_t texels, int anchor,
                    uint8_t indices[16]) {
  const uint8_t* nearest = levels == 8 ? kNearest.of3 : kNearest.of4;
  float dir[3], len2 = 0.0f;
  for (int c = 0; c < 3; ++c) {
    dir[c] = float(palette[levels - 1][c] - palette[0][c]);
    len2 += dir[c] * dir[c];
  }
  float scale = len2 > 0.0f ? 64.0f / len2 : 0.0f;
  float total = 0.0f;
  for (int t = 0; t < 16; ++t) {
    if (!((texels >> t) & 1)) continue;
    const float* x = tx.v[t];
    float proj = ((x[0] - palette[0][0]) * dir[0] + (x[1] - palette[0][1]) * dir[1] +
                  (x[2] - palette[0][2]) * dir[2]) * scale;
    int w = std::clamp(int(proj + 0.5f), 0, 64);
    int limit = t == anchor ? levels / 2 - 1 : levels - 1;
    int center = std::min(int(nearest[w]), limit);
    int bestIndex = center;
    float best = 1e30f;
    for (int i = std::max(center - 1, 0); i <= std::min(center + 1, limit); ++i) {
      float d0 = x[0] - palette[i][0], d1 = x[1] - palette[i][1], d2 = x[2] - palette[i][2];
      float e = d0 * d0 + d1 * d1 + d2 * d2;
      if (e < best) best = e, bestIndex = i;
    }
    indices[t] = uint8_t(bestIndex);
    total += best;
  }
  return total;
}

uint32_t RegionTexels(const Encoding& enc, int region) {
  if (kModes[enc.mode].regions == 1) return 0xFFFF;
  return region == 0 ? (~uint32_t(kPartitions[enc.partition]) & 0xFFFF) : kPartitions[enc.partition];
}

// Picks the indices for the stored endpoints and sets the error.
void Evaluate(const Texels& tx, Encoding& enc) {
  const ModeInfo& info = kModes[enc.mode];
  const int levels = info.regions == 2 ? 8 : 16;
  const int* weights = info.regions == 2 ? kWeights3 : kWeights4;
  enc.error = 0.0f;
  for (int r = 0; r < info.regions; ++r) {
    int palette[16][3];
    for (int c = 0; c < 3; ++c) {
      int a = Unquantize(enc.q[2 * r][c], info.endpointBits), b = Unquantize(enc.q[2 * r + 1][c], info.endpointBits);
      for (int i = 0; i < levels; ++i) palette[i][c] = FinishUnquantize(Interpolate(a, b, weights[i]));
    }
    int anchor = r == 0 ? 0 : kAnchors[enc.partition];
    enc.error += AssignIndices(tx, palette, levels, RegionTexels(enc, r), anchor, enc.indices);
  }
}

bool DeltaFits(const ModeInfo& info, int c, int delta) {
  int limit = 1 << (info.deltaBits[c] - 1);
  return !info.transformed || (delta >= -limit && delta < limit);
}

// Quantises float endpoints (half space; w, x for region 0, y, z for region 1) in
// enc.mode, clamping deltas that do not fit. Returns an estimate of the error that the
// endpoint rounding adds: a region of n texels with endpoint errors da, db per channel
// adds about n / 3 (da^2 + da db + db^2) over weights spread evenly.
float Quantize(const float ep[4][3], const int regionSize[2], Encoding& enc) {
  const ModeInfo& info = kModes[enc.mode];
  const int bits = info.endpointBits;
  float estimate = 0.0f;
  for (int c = 0; c < 3; ++c) {
    int limit = 1 << (info.deltaBits[c] - 1);
    float d[4];
    for (int e = 0; e < info.regions * 2; ++e) {
      int q = QuantizeEndpoint(ep[e][c], bits);
      if (info.transformed && e > 0) q = enc.q[0][c] + std::clamp(q - enc.q[0][c], -limit, limit - 1);
      enc.q[e][c] = q;
      d[e] = float(FinishUnquantize(Unquantize(q, bits))) - ep[e][c];
    }
    for (int r = 0; r < info.regions; ++r)
      estimate += float(regionSize[r]) * (1.0f / 3.0f) *
                  (d[2 * r] * d[2 * r] + d[2 * r] * d[2 * r + 1] + d[2 * r + 1] * d[2 * r + 1]);
  }
  return estimate;
}

// Modes from the highest endpoint precision down; among those whose deltas fit, a lower
// precision never wins, so the walk stops at the first that fits.
const int kOneRegionModes[] = {13, 12, 11, 10};
const int kTwoRegionModes[] = {2, 3, 4, 0, 5, 6, 7, 8, 1, 9};

// Encodes the endpoints in the modes of one region count; fully evaluates the two modes
// with the lowest quantisation estimate and keeps the better encoding in `best`.
void TryModes(const Texels& tx, int partition, const float ep[4][3], Encoding& best) {
  bool two = partition >= 0;
  const int* modes = two ? kTwoRegionModes : kOneRegionModes;
  int count = two ? 10 : 4;
  int regionSize[2] = {16, 0};
  if (two) {
    regionSize[1] = __builtin_popcount(kPartitions[partition]);
    regionSize[0] = 16 - regionSize[1];
  }
  Encoding first, second;
  float firstEst = 1e30f, secondEst = 1e30f;
  Encoding enc;
  enc.partition = two ? partition : 0;
  for (int i = 0; i < count; ++i) {
    enc.mode = modes[i];
    float est = Quantize(ep, regionSize, enc);
    if (est < firstEst) {
      second = first, secondEst = firstEst;
      first = enc, firstEst = est;
    } else if (est < secondEst) {
      second = enc, secondEst = est;
    }
    // Unclamped when the estimate equals the plain rounding of the endpoints: test directly.
    const ModeInfo& info = kModes[enc.mode];
    bool fits = true;
    if (info.transformed)
      for (int c = 0; c < 3; ++c)
        for (int e = 1; e < info.regions * 2; ++e)
          fits = fits && QuantizeEndpoint(ep[e][c], info.endpointBits) == enc.q[e][c];
    if (fits) break;
  }
  for (Encoding* e : {&first, &second}) {
    if (e->mode < 0) continue;
    Evaluate(tx, *e);
    if (e->error < best.error) best = *e;
  }
}

// Principal axis of a 3x3 covariance (upper triangle xx, xy, xz, yy, yz, zz) by power
// iteration from the row of the largest diagonal, which is never orthogonal to the axis
// unless the spread is zero.
void PrincipalAxis(const float cov[6], float axis[3]) {
  const float m[3][3] = {{cov[0], cov[1], cov[2]}, {cov[1], cov[3], cov[4]}, {cov[2], cov[4], cov[5]}};
  int start = cov[0] >= cov[3] ? (cov[0] >= cov[5] ? 0 : 2) : (cov[3] >= cov[5] ? 1 : 2);
  float v[3] = {m[start][0], m[start][1], m[start][2]};
  for (int it = 0; it < 4; ++it) {
    float n[3];
    for (int r = 0; r < 3; ++r) n[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0f)) break;
    for (int r = 0; r < 3; ++r) v[r] = n[r] / len;
  }
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int r = 0; r < 3; ++r) axis[r] = len > 0.0f ? v[r] / len : 0.57735027f;
}

// Endpoints spanning a set of texels along their principal axis, the first one on the
// anchor's side.
void FitRegion(const Texels& tx, uint32_t texels, int anchor, float a[3], float b[3]) {
  float mean[3] = {0, 0, 0};
  int n = 0;
  for (int t = 0; t < 16; ++t)
    if ((texels >> t) & 1) {
      for (int c = 0; c < 3; ++c) mean[c] += tx.v[t][c];
      ++n;
    }
  for (float& m : mean) m /= float(n);
  float cov[6] = {0, 0, 0, 0, 0, 0};
  for (int t = 0; t < 16; ++t)
    if ((texels >> t) & 1) {
      float d[3] = {tx.v[t][0] - mean[0], tx.v[t][1] - mean[1], tx.v[t][2] - mean[2]};
      cov[0] += d[0] * d[0], cov[1] += d[0] * d[1], cov[2] += d[0] * d[2];
      cov[3] += d[1] * d[1], cov[4] += d[1] * d[2], cov[5] += d[2] * d[2];
    }
  float axis[3];
  PrincipalAxis(cov, axis);
  float lo = 0.0f, hi = 0.0f;
  for (int t = 0; t < 16; ++t)
    if ((texels >> t) & 1) {
      float p = (tx.v[t][0] - mean[0]) * axis[0] + (tx.v[t][1] - mean[1]) * axis[1] +
                (tx.v[t][2] - mean[2]) * axis[2];
      lo = std::min(lo, p), hi = std::max(hi, p);
    }
  float pa = (tx.v[anchor][0] - mean[0]) * axis[0] + (tx.v[anchor][1] - mean[1]) * axis[1] +
             (tx.v[anchor][2] - mean[2]) * axis[2];
  if (pa - lo > hi - pa) std::swap(lo, hi);
  for (int c = 0; c < 3; ++c) {
    a[c] = std::clamp(mean[c] + lo * axis[c], 0.0f, kMaxHalf);
    b[c] = std::clamp(mean[c] + hi * axis[c], 0.0f, kMaxHalf);
  }
}

// Least-squares endpoints of each region for the weights of the chosen indices; keeps a
// region's endpoints when all its texels share one weight.
void RefitEndpoints(const Texels& tx, const Encoding& enc, float ep[4][3]) {
  const ModeInfo& info = kModes[enc.mode];
  const int* weights = info.regions == 2 ? kWeights3 : kWeights4;
  for (int r = 0; r < info.regions; ++r) {
    uint32_t texels = RegionTexels(enc, r);
    float aa = 0, ab = 0, bb = 0, xa[3] = {0, 0, 0}, xb[3] = {0, 0, 0};
    for (int t = 0; t < 16; ++t) {
      if (!((texels >> t) & 1)) continue;
      float w = float(weights[enc.indices[t]]) * (1.0f / 64.0f), iw = 1.0f - w;
      aa += iw * iw, ab += iw * w, bb += w * w;
      for (int c = 0; c < 3; ++c) xa[c] += iw * tx.v[t][c], xb[c] += w * tx.v[t][c];
    }
    float det = aa * bb - ab * ab;
    for (int c = 0; c < 3; ++c) {
      float a = float(FinishUnquantize(Unquantize(enc.q[2 * r][c], info.endpointBits)));
      float b = float(FinishUnquantize(Unquantize(enc.q[2 * r + 1][c], info.endpointBits)));
      if (std::fabs(det) > 1e-3f) {
        a = (bb * xa[c] - ab * xb[c]) / det;
        b = (aa * xb[c] - ab * xa[c]) / det;
      }
      ep[2 * r][c] = std::clamp(a, 0.0f, kMaxHalf);
      ep[2 * r + 1][c] = std::clamp(b, 0.0f, kMaxHalf);
    }
  }
}

// With the indices fixed the error splits by region and channel: move each stored
// endpoint value by single steps while that lowers its region's error in that channel
// and every delta still fits.
void NudgeEndpoints(const Texels& tx, Encoding& enc) {
  const ModeInfo& info = kModes[enc.mode];
  const int bits = info.endpointBits, maxq = (1 << bits) - 1;
  const int* weights = info.regions == 2 ? kWeights3 : kWeights4;
  for (int r = 0; r < info.regions; ++r) {
    uint32_t texels = RegionTexels(enc, r);
    int n = 0, w[16];
    float x[3][16];
    for (int t = 0; t < 16; ++t)
      if ((texels >> t) & 1) {
        w[n] = weights[enc.indices[t]];
        for (int c = 0; c < 3; ++c) x[c][n] = tx.v[t][c];
        ++n;
      }
    for (int c = 0; c < 3; ++c) {
      auto error = [&](int qa, int qb) {
        int a = Unquantize(qa, bits), b = Unquantize(qb, bits);
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
          float d = float(FinishUnquantize(Interpolate(a, b, w[i]))) - x[c][i];
          sum += d * d;
        }
        return sum;
      };
      auto valid = [&](int e, int q) {
        if (q < 0 || q > maxq) return false;
        if (!info.transformed) return true;
        if (e > 0) return DeltaFits(info, c, q - enc.q[0][c]);
        for (int k = 1; k < info.regions * 2; ++k)
          if (!DeltaFits(info, c, enc.q[k][c] - q)) return false;
        return true;
      };
      float current = error(enc.q[2 * r][c], enc.q[2 * r + 1][c]);
      for (int e = 2 * r; e <= 2 * r + 1; ++e)
        for (int step : {-1, 1}) {
          for (int tries = 0; tries < 8; ++tries) {
            int q = enc.q[e][c] + step;
            if (!valid(e, q)) break;
            int saved = enc.q[e][c];
            enc.q[e][c] = q;
            float err = error(enc.q[2 * r][c], enc.q[2 * r + 1][c]);
            if (!(err < current)) {
              enc.q[e][c] = saved;
              break;
            }
            current = err;
          }
        }
    }
  }
}

// Refines an encoding: least-squares endpoints for its indices, re-quantised in the best
// mode of its region count, then single-step moves of the stored values.
void Refine(const Texels& tx, float ep[4][3], Encoding& best) {
  for (int pass = 0; pass < kRefinePasses && best.error > 0.0f; ++pass) {
    float before = best.error;
    RefitEndpoints(tx, best, ep);
    TryModes(tx, kModes[best.mode].regions == 2 ? best.partition : -1, ep, best);
    Encoding nudged = best;
    NudgeEndpoints(tx, nudged);
    Evaluate(tx, nudged);
    if (nudged.error < best.error) best = nudged;
    if (!(best.error < before)) break;
  }
}

// Per-partition estimate of the two-region error: each region's spread off its principal
// axis plus the index quantisation along it (8 levels over a spread of variance v leave
// about v / 7^2).
void RankPartitions(const Texels& tx, float estimate[32]) {
  float moments[16][9];
  float total[9] = {};
  for (int t = 0; t < 16; ++t) {
    const float* x = tx.v[t];
    const float m[9] = {x[0], x[1], x[2], x[0] * x[0], x[0] * x[1], x[0] * x[2], x[1] * x[1], x[1] * x[2], x[2] * x[2]};
    for (int k = 0; k < 9; ++k) moments[t][k] = m[k], total[k] += m[k];
  }
  // Covariances of both regions of every partition, one array per entry so that the
  // eigenvalue loop below runs over 64 independent lanes.
  float cov[6][64];
  for (int p = 0; p < 32; ++p) {
    float s1[9] = {};
    for (uint32_t mask = kPartitions[p]; mask; mask &= mask - 1) {
      const float* m = moments[__builtin_ctz(mask)];
      for (int k = 0; k < 9; ++k) s1[k] += m[k];
    }
    int n1 = __builtin_popcount(kPartitions[p]);
    for (int r = 0; r < 2; ++r) {
      float s[9];
      for (int k = 0; k < 9; ++k) s[k] = r == 0 ? total[k] - s1[k] : s1[k];
      float inv = 1.0f / float(r == 0 ? 16 - n1 : n1);
      int lane = p * 2 + r;
      cov[0][lane] = s[3] - s[0] * s[0] * inv;
      cov[1][lane] = s[4] - s[0] * s[1] * inv;
      cov[2][lane] = s[5] - s[0] * s[2] * inv;
      cov[3][lane] = s[6] - s[1] * s[1] * inv;
      cov[4][lane] = s[7] - s[1] * s[2] * inv;
      cov[5][lane] = s[8] - s[2] * s[2] * inv;
    }
  }
  float err[64];
  for (int l = 0; l < 64; ++l) {
    float xx = cov[0][l], xy = cov[1][l], xz = cov[2][l], yy = cov[3][l], yz = cov[4][l], zz = cov[5][l];
    float trace = std::max(xx + yy + zz, 0.0f);
    // Three power steps from the row of the largest diagonal, then the Rayleigh quotient.
    bool xBig = xx >= yy && xx >= zz, yBig = !xBig && yy >= zz;
    float v0 = xBig ? xx : yBig ? xy : xz, v1 = xBig ? xy : yBig ? yy : yz, v2 = xBig ? xz : yBig ? yz : zz;
    float s = 1.0f / (trace + 1.0f);
    for (int it = 0; it < 3; ++it) {
      float n0 = (xx * v0 + xy * v1 + xz * v2) * s;
      float n1 = (xy * v0 + yy * v1 + yz * v2) * s;
      float n2 = (xz * v0 + yz * v1 + zz * v2) * s;
      v0 = n0, v1 = n1, v2 = n2;
    }
    float m0 = xx * v0 + xy * v1 + xz * v2, m1 = xy * v0 + yy * v1 + yz * v2, m2 = xz * v0 + yz * v1 + zz * v2;
    float vv = v0 * v0 + v1 * v1 + v2 * v2;
    float lambda = vv > 1e-30f ? (v0 * m0 + v1 * m1 + v2 * m2) / vv : 0.0f;
    lambda = std::clamp(lambda, 0.0f, trace);
    err[l] = trace - lambda + lambda * (1.0f / 49.0f);
  }
  for (int p = 0; p < 32; ++p) estimate[p] = err[2 * p] + err[2 * p + 1];
}

void Pack(const Encoding& enc, uint8_t block[16]) {
  const ModeInfo& info = kModes[enc.mode];
  int fields[kFieldCount] = {};
  for (int c = 0; c < 3; ++c) {
    fields[c] = enc.q[0][c];
    for (int e = 1; e < info.regions * 2; ++e)
      fields[e * 3 + c] = info.transformed ? (enc.q[e][c] - enc.q[0][c]) & ((1 << info.deltaBits[c]) - 1)
                                           : enc.q[e][c];
  }
  fields[kPartitionField] = info.regions == 2 ? enc.partition : 0;
  WriteBlock(enc.mode, fields, enc.indices, block);
}

}  // namespace

void EncodeBlock(const float rgb[16][3], uint8_t block[16]) {
  Texels tx;
  for (int t = 0; t < 16; ++t)
    for (int c = 0; c < 3; ++c) tx.v[t][c] = float(FloatToHalf(rgb[t][c]));

  Encoding best;
  float ep[4][3] = {}, bestEp[4][3];
  FitRegion(tx, 0xFFFF, 0, ep[0], ep[1]);
  TryModes(tx, -1, ep, best);
  std::memcpy(bestEp, ep, sizeof(ep));

  if (best.error > 0.0f) {
    float estimate[32];
    RankPartitions(tx, estimate);
    int order[32];
    for (int p = 0; p < 32; ++p) order[p] = p;
    std::partial_sort(order, order + kPartitionsTried, order + 32, [&](int a, int b) {
      return estimate[a] < estimate[b] || (estimate[a] == estimate[b] && a < b);
    });
    for (int k = 0; k < kPartitionsTried; ++k) {
      int p = order[k];
      // The estimate leaves out endpoint rounding, so it is close to a lower bound.
      if (estimate[p] >= best.error) break;
      FitRegion(tx, ~uint32_t(kPartitions[p]) & 0xFFFF, 0, ep[0], ep[1]);
      FitRegion(tx, kPartitions[p], kAnchors[p], ep[2], ep[3]);
      float before = best.error;
      TryModes(tx, p, ep, best);
      if (best.error < before) std::memcpy(bestEp, ep, sizeof(ep));
    }
  }
  Refine(tx, bestEp, best);
  Pack(best, block);
}

}  // namespace bc6h
}  // namespace nvtt
