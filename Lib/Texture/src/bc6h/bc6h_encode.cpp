// BC6H block encoder.
//
// Everything is measured on half-float bit patterns taken as integers: the format
// interpolates linearly in that space (up to the final 31/64 scaling), and equal steps
// there are nearly equal ratios of the values, so squared error on it is a log-like error
// that neither crushes a bright texel nor ignores the dark ones.
//
// Search: fit the whole block along its principal axis and pick a one-region mode; then
// rank the 32 two-region partitions by a cheap estimate (the spread off each region's
// principal axis plus the index quantisation along it) and fully encode only the best few.
// For a set of endpoints the mode is the one whose rounding and delta clamping cost least
// by an estimate, and only that one is encoded. The winner is refined: least-squares
// endpoints for its indices, then single steps of the stored values.
#include "bc6h/bc6h.h"
#include "bc6h/bc6h_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nvtt {
namespace bc6h {

namespace {

constexpr float kMaxHalf = 31743.0f;  // 0x7BFF, 65504
constexpr int kPartitionsTried = 3;
constexpr int kRefinePasses = 1;
constexpr int kNudgeSteps = 2;
// A transformed mode whose deltas would overflow their range by this factor is not tried.
constexpr float kOverflowSkip = 1.5f;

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

// Per-partition constants, four partitions to a vector: 1.0 where a texel is in region
// 1, and the inverse region sizes.
typedef float Vec4 __attribute__((vector_size(16)));
typedef int Mask4 __attribute__((vector_size(16)));
struct PartitionTables {
  Vec4 inRegion1[16][8];
  Vec4 invSize0[8], invSize1[8];
  int size1[32];
  PartitionTables() {
    for (int p = 0; p < 32; ++p) {
      size1[p] = 0;
      for (int t = 0; t < 16; ++t) {
        inRegion1[t][p / 4][p % 4] = float((kPartitions[p] >> t) & 1);
        size1[p] += (kPartitions[p] >> t) & 1;
      }
      invSize0[p / 4][p % 4] = 1.0f / float(16 - size1[p]);
      invSize1[p / 4][p % 4] = 1.0f / float(size1[p]);
    }
  }
};
const PartitionTables kTables;

// The stored value whose unquantised, finished value lies nearest a half value.
int QuantizeEndpoint(float half, int bits) {
  // finish(u) = floor(u * 31 / 64) equals `half` for u in [half, half + 1) * 64 / 31.
  float u = (half + 0.5f) * (64.0f / 31.0f);
  int maxq = (1 << bits) - 1;
  if (bits >= 15) return std::min(int(u + 0.5f), maxq);
  // Inner values unquantise to the middle of their step, so the step holding u is the
  // nearest; only the two end values (0 and 0xFFFF) sit off-centre.
  int q = std::min(int(u * float(1 << bits) * (1.0f / 65536.0f)), maxq);
  if (q == 0 && float(Unquantize(1, bits)) - u < u) return 1;
  if (q == maxq - 1 && 65535.0f - u < u - float(Unquantize(q, bits))) return maxq;
  if (q == maxq && u - float(Unquantize(q - 1, bits)) < 65535.0f - u) return q - 1;
  return q;
}

// Picks each texel's index for a region's palette; returns the summed squared error.
// The anchor texel may only use the lower half of the indices.
float AssignIndices(const Texels& tx, const int palette[16][3], int levels, uint32_t texels, int anchor,
                    uint8_t indices[16], bool nearestOnly) {
  float dir[3], len2 = 0.0f;
  for (int c = 0; c < 3; ++c) {
    dir[c] = float(palette[levels - 1][c] - palette[0][c]);
    len2 += dir[c] * dir[c];
  }
  // The weights are the multiples of 64 / (levels - 1) rounded, so the nearest index on the
  // line is the rounded position; the palette's own rounding can shift the best by one,
  // towards the side the position leans to.
  float scale = len2 > 0.0f ? float(levels - 1) / len2 : 0.0f;
  float total = 0.0f;
  for (int t = 0; t < 16; ++t) {
    if (!((texels >> t) & 1)) continue;
    const float* x = tx.v[t];
    float pos = ((x[0] - palette[0][0]) * dir[0] + (x[1] - palette[0][1]) * dir[1] +
                 (x[2] - palette[0][2]) * dir[2]) * scale;
    int limit = t == anchor ? levels / 2 - 1 : levels - 1;
    pos = std::min(std::max(pos, 0.0f), float(limit));
    int center = int(pos + 0.5f);
    int other = pos >= float(center) ? std::min(center + 1, limit) : center - 1;
    float d0 = x[0] - palette[center][0], d1 = x[1] - palette[center][1], d2 = x[2] - palette[center][2];
    float best = d0 * d0 + d1 * d1 + d2 * d2;
    if (nearestOnly) {
      indices[t] = uint8_t(center);
      total += best;
      continue;
    }
    d0 = x[0] - palette[other][0], d1 = x[1] - palette[other][1], d2 = x[2] - palette[other][2];
    float e = d0 * d0 + d1 * d1 + d2 * d2;
    if (e < best) best = e, center = other;
    indices[t] = uint8_t(center);
    total += best;
  }
  return total;
}

uint32_t RegionTexels(const Encoding& enc, int region) {
  if (kModes[enc.mode].regions == 1) return 0xFFFF;
  return region == 0 ? (~uint32_t(kPartitions[enc.partition]) & 0xFFFF) : kPartitions[enc.partition];
}

// Picks the indices for the stored endpoints and sets the error; `nearestOnly` skips the
// check of the neighbouring index (enough to compare candidates, not for the result).
void Evaluate(const Texels& tx, Encoding& enc, bool nearestOnly = false) {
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
    enc.error += AssignIndices(tx, palette, levels, RegionTexels(enc, r), anchor, enc.indices, nearestOnly);
  }
}

bool DeltaFits(const ModeInfo& info, int c, int delta) {
  int limit = 1 << (info.deltaBits[c] - 1);
  return !info.transformed || (delta >= -limit && delta < limit);
}

// The endpoints rounded at each precision, filled on first use: modes of equal precision
// share them.
struct RoundedEndpoints {
  const float (*ep)[3];
  int count;
  bool done[17] = {};
  int q[17][4][3];
  float d[17][4][3];  // finished value minus the float endpoint
  void Fill(int bits) {
    for (int e = 0; e < count; ++e)
      for (int c = 0; c < 3; ++c) {
        q[bits][e][c] = QuantizeEndpoint(ep[e][c], bits);
        d[bits][e][c] = float(FinishUnquantize(Unquantize(q[bits][e][c], bits))) - ep[e][c];
      }
    done[bits] = true;
  }
};

// Quantises float endpoints (half space; w, x for region 0, y, z for region 1) in `mode`,
// clamping deltas that do not fit (then sets `clamped`); fills `q` when given. Returns an
// estimate of the error that the endpoint rounding adds: a region of n texels with
// endpoint errors da, db per channel adds about n / 3 (da^2 + da db + db^2) over weights
// spread evenly.
float Quantize(RoundedEndpoints& rounded, int mode, const int regionSize[2], bool& clamped, int (*q)[3]) {
  const ModeInfo& info = kModes[mode];
  const int bits = info.endpointBits;
  const int endpoints = info.regions * 2;
  if (!rounded.done[bits]) rounded.Fill(bits);
  const int(*rq)[3] = rounded.q[bits];
  const float(*rd)[3] = rounded.d[bits];
  clamped = false;
  float sum[2] = {0.0f, 0.0f};
  for (int c = 0; c < 3; ++c) {
    int limit = 1 << (info.deltaBits[c] - 1);
    float d[4];
    for (int e = 0; e < endpoints; ++e) {
      int v = rq[e][c];
      d[e] = rd[e][c];
      if (info.transformed && e > 0) {
        int delta = v - rq[0][c];
        if (delta < -limit || delta >= limit) {
          clamped = true;
          v = rq[0][c] + std::clamp(delta, -limit, limit - 1);
          d[e] = float(FinishUnquantize(Unquantize(v, bits))) - rounded.ep[e][c];
        }
      }
      if (q) q[e][c] = v;
    }
    for (int r = 0; r < info.regions; ++r) sum[r] += d[2 * r] * d[2 * r] + d[2 * r] * d[2 * r + 1] + d[2 * r + 1] * d[2 * r + 1];
  }
  return (float(regionSize[0]) * sum[0] + float(regionSize[1]) * sum[1]) * (1.0f / 3.0f);
}

// Modes from the highest endpoint precision down; among those whose deltas fit, a lower
// precision never wins, so the walk stops at the first that fits.
const int kOneRegionModes[] = {13, 12, 11, 10};
const int kTwoRegionModes[] = {2, 3, 4, 0, 5, 6, 7, 8, 1, 9};

// Encodes the endpoints in the modes of one region count: walks the modes from the highest
// precision down to the first whose deltas fit, fully evaluates the one with the lowest
// quantisation estimate and keeps it in `best` when it is better.
void TryModes(const Texels& tx, int partition, const float ep[4][3], Encoding& best) {
  bool two = partition >= 0;
  const int* modes = two ? kTwoRegionModes : kOneRegionModes;
  int count = two ? 10 : 4;
  int regionSize[2] = {16, 0};
  if (two) {
    regionSize[1] = kTables.size1[partition];
    regionSize[0] = 16 - regionSize[1];
  }
  int chosen = -1;
  float chosenEstimate = 1e30f;
  RoundedEndpoints rounded;
  rounded.ep = ep;
  rounded.count = two ? 4 : 2;
  // Largest distance of an endpoint from the first, per channel, in units of the
  // unquantised range: it predicts which modes' deltas overflow without rounding anything.
  float span[3] = {0.0f, 0.0f, 0.0f};
  for (int c = 0; c < 3; ++c)
    for (int e = 1; e < rounded.count; ++e) span[c] = std::max(span[c], std::fabs(ep[e][c] - ep[0][c]) * (64.0f / 31.0f));
  for (int i = 0; i < count; ++i) {
    const ModeInfo& info = kModes[modes[i]];
    if (info.transformed && i + 1 < count) {
      // Deltas far beyond their range lose to a mode of lower precision.
      float overflow = 0.0f;
      for (int c = 0; c < 3; ++c)
        overflow = std::max(overflow, span[c] * float(1 << info.endpointBits) * (1.0f / 65536.0f) /
                                          float(1 << (info.deltaBits[c] - 1)));
      if (overflow > kOverflowSkip) continue;
    }
    bool clamped;
    float est = Quantize(rounded, modes[i], regionSize, clamped, nullptr);
    if (est < chosenEstimate) chosen = modes[i], chosenEstimate = est;
    if (!clamped) break;
  }
  Encoding enc;
  enc.mode = chosen;
  enc.partition = two ? partition : 0;
  bool clamped;
  Quantize(rounded, chosen, regionSize, clamped, enc.q);
  Evaluate(tx, enc, true);
  if (enc.error < best.error) best = enc;
}

// Principal axis of a 3x3 covariance (upper triangle xx, xy, xz, yy, yz, zz) by power
// iteration from the row of the largest diagonal, which is never orthogonal to the axis
// unless the spread is zero.
void PrincipalAxis(const float cov[6], float axis[3]) {
  const float m[3][3] = {{cov[0], cov[1], cov[2]}, {cov[1], cov[3], cov[4]}, {cov[2], cov[4], cov[5]}};
  int start = cov[0] >= cov[3] ? (cov[0] >= cov[5] ? 0 : 2) : (cov[3] >= cov[5] ? 1 : 2);
  float v[3] = {m[start][0], m[start][1], m[start][2]};
  for (int it = 0; it < 3; ++it) {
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
      // Each endpoint moves the way the error falls for a continuous change.
      float gradient[2] = {0.0f, 0.0f};
      {
        int a = Unquantize(enc.q[2 * r][c], bits), b = Unquantize(enc.q[2 * r + 1][c], bits);
        for (int i = 0; i < n; ++i) {
          float d = float(FinishUnquantize(Interpolate(a, b, w[i]))) - x[c][i];
          gradient[0] += d * float(64 - w[i]), gradient[1] += d * float(w[i]);
        }
      }
      float current = error(enc.q[2 * r][c], enc.q[2 * r + 1][c]);
      for (int e = 2 * r; e <= 2 * r + 1; ++e) {
        float g = gradient[e - 2 * r];
        if (g == 0.0f) continue;
        int step = g > 0.0f ? -1 : 1;
        for (int tries = 0; tries < kNudgeSteps; ++tries) {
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

// Spread off the principal axis of four regions at once, from their sums of x, y, z and
// their products: a power step from the covariance row of the largest diagonal, then the
// Rayleigh quotient, whose error is of second order in the remaining angle. The sums
// must be centred near the texels (cancellation in the covariances otherwise).
Vec4 RegionSpread(const Vec4 s[9], Vec4 inv) {
  Vec4 xx = s[3] - s[0] * s[0] * inv, xy = s[4] - s[0] * s[1] * inv, xz = s[5] - s[0] * s[2] * inv;
  Vec4 yy = s[6] - s[1] * s[1] * inv, yz = s[7] - s[1] * s[2] * inv, zz = s[8] - s[2] * s[2] * inv;
  const Vec4 zero = {0, 0, 0, 0};
  Vec4 trace = xx + yy + zz;
  trace = trace > zero ? trace : zero;
  Mask4 xBig = (xx >= yy) & (xx >= zz), yBig = ~xBig & (yy >= zz);
  Vec4 r0 = xBig ? xx : (yBig ? xy : xz);
  Vec4 r1 = xBig ? xy : (yBig ? yy : yz);
  Vec4 r2 = xBig ? xz : (yBig ? yz : zz);
  // Scaled by the trace so that the products below stay within float range.
  Vec4 scale = 1.0f / (trace + 1.0f);
  Vec4 v0 = (xx * r0 + xy * r1 + xz * r2) * scale, v1 = (xy * r0 + yy * r1 + yz * r2) * scale,
       v2 = (xz * r0 + yz * r1 + zz * r2) * scale;
  Vec4 m0 = xx * v0 + xy * v1 + xz * v2, m1 = xy * v0 + yy * v1 + yz * v2, m2 = xz * v0 + yz * v1 + zz * v2;
  Vec4 vv = v0 * v0 + v1 * v1 + v2 * v2;
  Vec4 lambda = (v0 * m0 + v1 * m1 + v2 * m2) / (vv > zero ? vv : Vec4{1, 1, 1, 1});
  lambda = vv > zero ? lambda : zero;
  lambda = lambda > zero ? lambda : zero;
  lambda = lambda < trace ? lambda : trace;
  return trace - lambda * (48.0f / 49.0f);
}

// Per-partition estimate of the two-region error: each region's spread off its principal
// axis plus the index quantisation along it (8 levels over a spread of variance v leave
// about v / 7^2).
void RankPartitions(const Texels& tx, float estimate[32]) {
  // Per texel x, y, z and their products, centred on texel 0, each in all four lanes.
  Vec4 m[16][9];
  Vec4 total[9] = {};
  for (int t = 0; t < 16; ++t) {
    float x = tx.v[t][0] - tx.v[0][0], y = tx.v[t][1] - tx.v[0][1], z = tx.v[t][2] - tx.v[0][2];
    const float mt[9] = {x, y, z, x * x, x * y, x * z, y * y, y * z, z * z};
    for (int k = 0; k < 9; ++k) {
      m[t][k] = Vec4{mt[k], mt[k], mt[k], mt[k]};
      total[k] += m[t][k];
    }
  }
  // Four partitions at a time: their region 1 sums, region 0 the rest. The accumulators
  // are spelled out so that they stay in registers.
  for (int j = 0; j < 8; ++j) {
    Vec4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {}, a8 = {};
    for (int t = 0; t < 16; ++t) {
      Vec4 in = kTables.inRegion1[t][j];
      const Vec4* mt = m[t];
      a0 += in * mt[0], a1 += in * mt[1], a2 += in * mt[2], a3 += in * mt[3], a4 += in * mt[4];
      a5 += in * mt[5], a6 += in * mt[6], a7 += in * mt[7], a8 += in * mt[8];
    }
    const Vec4 s1[9] = {a0, a1, a2, a3, a4, a5, a6, a7, a8};
    Vec4 s0[9];
    for (int k = 0; k < 9; ++k) s0[k] = total[k] - s1[k];
    Vec4 spread = RegionSpread(s0, kTables.invSize0[j]) + RegionSpread(s1, kTables.invSize1[j]);
    std::memcpy(&estimate[4 * j], &spread, sizeof(Vec4));
  }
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
