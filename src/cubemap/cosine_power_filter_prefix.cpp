#include "src/cubemap/cosine_power_filter_prefix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Lib/Util/ThreadPool.h"
#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_filter.h"
#include "src/cubemap/cosine_power_prefix_rows.h"

namespace nvtt2 {

namespace {

// Bound of the relative error the fit of log q may cost.
constexpr double kMaxFitError = 1e-7;
// The per-row sums of one band of source rows stay below this.
constexpr size_t kBandBytes = size_t(32) << 20;
// The scan costs about size^2 edge^2, the prefix sums edge^2 (the tables) plus
// size^2 edge (the runs): on smaller sources and results the scan is faster.
// Far larger results would make the bands of per-row sums too thin.
constexpr uint32_t kMinSourceEdge = 512;
constexpr unsigned kMinSize = 8, kMaxSize = 64;

struct Binomials {
  double c[kMaxPrefixTerms][kMaxPrefixTerms];
  Binomials() {
    for (int n = 0; n < kMaxPrefixTerms; n++) {
      c[n][0] = 1.0;
      for (int k = 1; k < kMaxPrefixTerms; k++) c[n][k] = k > n ? 0.0 : c[n - 1][k - 1] + (k < n ? c[n - 1][k] : 0.0);
    }
  }
};
const Binomials binomials;

int termCount(const PrefixLobe& lobe) { return lobe.power + lobe.degree + 1; }

// Coefficients of the polynomial of the given degree through log q at the
// Chebyshev nodes of [lo, hi].
void fitLog(double lo, double hi, int degree, double* coef) {
  const int n = degree + 1;
  double a[kMaxPrefixFitDegree + 1][kMaxPrefixFitDegree + 2];
  for (int i = 0; i < n; i++) {
    const double q = 0.5 * (lo + hi) + 0.5 * (hi - lo) * std::cos(std::acos(-1.0) * (i + 0.5) / n);
    double qj = 1.0;
    for (int j = 0; j < n; j++, qj *= q) a[i][j] = qj;
    a[i][n] = std::log(q);
  }
  for (int col = 0; col < n; col++) {
    int pivot = col;
    for (int i = col + 1; i < n; i++)
      if (std::fabs(a[i][col]) > std::fabs(a[pivot][col])) pivot = i;
    for (int j = 0; j <= n; j++) std::swap(a[col][j], a[pivot][j]);
    for (int i = 0; i < n; i++) {
      if (i == col) continue;
      const double f = a[i][col] / a[col][col];
      for (int j = col; j <= n; j++) a[i][j] -= f * a[col][j];
    }
  }
  for (int j = 0; j < n; j++) coef[j] = a[j][n] / a[j][j];
}

using PrefixRowWork = void (*)(const PrefixJob&, int, uint32_t, const PrefixCone*, size_t, const int*, double*,
                               double*);

// The row work on the vector path of the Fast filter's kernels.
PrefixRowWork prefixRowOnPath() {
  switch (activeCosinePowerIsa()) {
    case VectorIsa::Avx512: return isa_avx512::prefixRow;
    case VectorIsa::Avx2: return isa_avx2::prefixRow;
    default: return isa_baseline::prefixRow;
  }
}

template <int Sets>
void cosinePowerFilterPrefixSets(const CubeSurface::Private* const* sources, CubeSurface::Private* const* results,
                                 unsigned size, float cosinePower, EdgeFixup fixupMethod, ThreadPool& pool) {
  constexpr int kChannels = prefixChannels(Sets);
  if (size == 0) return;
  const CubeSurface::Private& source = *sources[0];
  const uint32_t edge = source.edgeLength;
  PrefixJob job;
  job.sources = sources;
  job.sets = Sets;
  const float coneAngle = cosinePowerConeAngle(cosinePower);
  job.cosCone = cosf(coneAngle);
  LIB_ASSERT(prefixLobe(cosinePower, job.cosCone, job.lobe));
  job.terms = termCount(job.lobe);
  for (int j = 0; j <= kMaxPrefixFitDegree; j++)
    for (int k = 0; k < kMaxPrefixTerms; k++)
      job.coef[j][k] = j <= job.lobe.degree ? job.lobe.scale[j] * binomials.c[job.lobe.power + j][k] : 0.0;
  const size_t faceTexels = size_t(size) * size;
  std::vector<Vector3> dirs(6 * faceTexels);
  for (unsigned f = 0; f < 6; f++)
    for (unsigned y = 0; y < size; y++)
      for (unsigned x = 0; x < size; x++)
        dirs[f * faceTexels + y * size + x] = texelDirection(int(f), x, y, size, fixupMethod);
  std::vector<double> sums(6 * faceTexels * kChannels, 0.0);

  if (edge >= 2) {
    const size_t tableDoubles = prefixRowTableDoubles(job);
    const PrefixRowWork prefixRow = prefixRowOnPath();
    std::vector<PrefixCone> cones;
    std::vector<int> rowRanges;  // y0, y1 of each cone
    std::vector<double> rowSums;
    for (int f = 0; f < 6; f++) {
      const FaceAxes& axes = faceAxes[f];
      cones.clear();
      rowRanges.clear();
      int yMin = int(edge), yMax = -1;
      for (unsigned i = 0; i < dirs.size(); i++) {
        const Vector3& d = dirs[i];
        PrefixCone cone{ConeBounds(d, job.cosCone, edge), d, i, 0, -1, 0, 0, 0};
        if (!coneReachesFace(d, f, coneAngle) || !cone.bounds.rows(f, cone.y0, cone.y1)) continue;
        cone.a = double(d.x) * axes.u.x + double(d.y) * axes.u.y + double(d.z) * axes.u.z;
        cone.b = double(d.x) * axes.v.x + double(d.y) * axes.v.y + double(d.z) * axes.v.z;
        cone.c = double(d.x) * axes.n.x + double(d.y) * axes.n.y + double(d.z) * axes.n.z;
        yMin = std::min(yMin, cone.y0);
        yMax = std::max(yMax, cone.y1);
        rowRanges.push_back(cone.y0);
        rowRanges.push_back(cone.y1);
        cones.push_back(cone);
      }
      if (cones.empty()) continue;
      // Rows go in bands: one task per row makes the row's prefix sums (kept
      // in cache while every cone reads them) and each cone's sums of the
      // row; then each cone adds its rows in order, the same on any pool and
      // for any band height.
      const size_t rowBytes = cones.size() * kChannels * sizeof(double);
      const uint32_t bandRows = uint32_t(std::max<size_t>(1, std::min<size_t>(edge, kBandBytes / rowBytes)));
      rowSums.resize(size_t(bandRows) * cones.size() * kChannels);
      for (uint32_t b0 = uint32_t(yMin); b0 <= uint32_t(yMax); b0 += bandRows) {
        const uint32_t b1 = std::min(uint32_t(yMax) + 1, b0 + bandRows);
        pool.LoopWithIdleThreads(
            [&](int begin, int end) {
              // Aligned by hand for the row work's vectors of up to eight
              // doubles: a per-thread vector of over-aligned elements made the
              // Windows build crash as the loop's helper threads ended.
              thread_local std::vector<double> storage;
              storage.resize(tableDoubles + 7);
              double* const table = reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(storage.data()) + 63) &
                                                              ~uintptr_t(63));
              for (int i = begin; i < end; i++) {
                const uint32_t y = b0 + uint32_t(i);
                double* out = rowSums.data() + size_t(i) * cones.size() * kChannels;
                prefixRow(job, f, y, cones.data(), cones.size(), rowRanges.data(), table, out);
              }
            },
            int(b1 - b0), 2);
        pool.LoopWithIdleThreads(
            [&](int begin, int end) {
              // Row by row, each cone's rows still in order: the reads run
              // along the rows' sums instead of striding across them.
              for (uint32_t i = 0; i < b1 - b0; i++) {
                const double* row = rowSums.data() + size_t(i) * cones.size() * kChannels;
                for (int j = begin; j < end; j++) {
                  double* total = sums.data() + size_t(cones[j].texel) * kChannels;
                  for (int c = 0; c < kChannels; c++) total[c] += row[size_t(j) * kChannels + c];
                }
              }
            },
            int(cones.size()), 64);
      }
    }
  }

  for (int set = 0; set < Sets; set++) {
    for (unsigned f = 0; f < 6; f++) {
      float* plane[4];
      for (int c = 0; c < 4; c++) plane[c] = results[set]->face[f].channel(c);
      for (size_t i = 0; i < faceTexels; i++) {
        const double* s = sums.data() + (f * faceTexels + i) * kChannels;
        const double* rgb = s + 1 + 3 * set;
        const Vector3 colour = s[0] > 0.0 ? Vector3{float(rgb[0] / s[0]), float(rgb[1] / s[0]), float(rgb[2] / s[0])}
                                          : nearestTexelColour(*sources[set], dirs[f * faceTexels + i]);
        plane[0][i] = colour.x;
        plane[1][i] = colour.y;
        plane[2][i] = colour.z;
        plane[3][i] = 1.0f;
      }
    }
  }
}

}  // namespace

bool prefixLobe(float cosinePower, float cosCone, PrefixLobe& lobe) {
  const double p = cosinePower;
  const double k = cosCone;
  const double n = std::round(p);
  const double e = p - n;
  if (!(n >= 1.0 && n <= kMaxPrefixPower) || !(k > 0.0 && k < 1.0) || !(std::fabs(e) <= 1e-3)) return false;
  lobe.power = int(n);
  lobe.exponent = p;
  lobe.degree = 0;
  for (double& s : lobe.scale) s = 0.0;
  lobe.scale[0] = 1.0;
  lobe.errorBound = 0.0;
  if (e == 0.0) return true;
  // q = c r lies in (k, sqrt(3)] inside the cone. The weight's relative error
  // exp(e (log q - P(q))) spans e times the spread of log q - P (sampled
  // densely; both are smooth), plus the dropped (e P)^2 / 2.
  const double lo = k, hi = std::sqrt(3.0);
  for (int degree = 1; degree <= kMaxPrefixFitDegree; degree++) {
    double coef[kMaxPrefixFitDegree + 1];
    fitLog(lo, hi, degree, coef);
    double low = HUGE_VAL, high = -HUGE_VAL, largest = 0.0;
    constexpr int kSamples = 4096;
    for (int i = 0; i <= kSamples; i++) {
      const double q = lo + (hi - lo) * i / kSamples;
      double P = 0.0;
      for (int j = degree; j >= 0; j--) P = P * q + coef[j];
      low = std::min(low, std::log(q) - P);
      high = std::max(high, std::log(q) - P);
      largest = std::max(largest, std::fabs(P));
    }
    const double bound = 1.01 * std::fabs(e) * (high - low) + std::pow(e * largest, 2);
    if (bound > kMaxFitError) continue;
    lobe.degree = degree;
    lobe.scale[0] = 1.0 + e * coef[0];
    for (int j = 1; j <= degree; j++) lobe.scale[j] = e * coef[j];
    lobe.errorBound = bound;
    return true;
  }
  return false;
}

bool prefixFilterPays(uint32_t sourceEdge, unsigned size, float cosinePower) {
  PrefixLobe lobe;
  return sourceEdge >= kMinSourceEdge && size >= kMinSize && size <= kMaxSize &&
         prefixLobe(cosinePower, cosf(cosinePowerConeAngle(cosinePower)), lobe);
}

void cosinePowerFilterPrefix(const CubeSurface::Private* const* sources, CubeSurface::Private* const* results,
                             int sets, unsigned size, float cosinePower, EdgeFixup fixupMethod, ThreadPool& pool) {
  LIB_ASSERT(sets == 1 || sets == 2);
  if (sets == 1) cosinePowerFilterPrefixSets<1>(sources, results, size, cosinePower, fixupMethod, pool);
  else cosinePowerFilterPrefixSets<2>(sources, results, size, cosinePower, fixupMethod, pool);
}

}  // namespace nvtt2
