#include "src/cubemap/cosine_power_filter_prefix.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Lib/Util/ThreadPool.h"
#include "src/cubemap/cone_bounds.h"
#include "src/cubemap/cosine_power_filter.h"

namespace nvtt2 {

namespace {

// Powers above this need so many terms (and cancel so much between the
// binomial terms) that the scan is the better choice.
constexpr int kMaxPower = 12;
// Bound of the relative error the fit of log q may cost.
constexpr double kMaxFitError = 1e-7;
// The per-row sums of one band of source rows stay below this.
constexpr size_t kBandBytes = size_t(32) << 20;
// The scan costs about size^2 edge^2, the prefix sums edge^2 (the tables) plus
// size^2 edge (the runs): on smaller sources and results the scan is faster.
// Far larger results would make the bands of per-row sums too thin.
constexpr uint32_t kMinSourceEdge = 512;
constexpr unsigned kMinSize = 8, kMaxSize = 64;

constexpr int kMaxTerms = kMaxPower + kMaxPrefixFitDegree + 1;

struct Binomials {
  double c[kMaxTerms][kMaxTerms];
  Binomials() {
    for (int n = 0; n < kMaxTerms; n++) {
      c[n][0] = 1.0;
      for (int k = 1; k < kMaxTerms; k++) c[n][k] = k > n ? 0.0 : c[n - 1][k - 1] + (k < n ? c[n - 1][k] : 0.0);
    }
  }
};
const Binomials binomials;

double faceCoordinate(uint32_t i, uint32_t edge) {
  // As the texel table's directions were made.
  return double((float(i) + 0.5f) * (2.0f / float(edge)) - 1.0f);
}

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

// The channels of the sums: the weight, then R, G, B of each colour set.
constexpr int channelCount(int sets) { return 1 + 3 * sets; }

// Prefix sums of row y of face f: entry x holds, for k = 0 .. terms - 1 and
// for each channel c, the sum over columns below x of u^k sa c / r^p.
template <int Channels>
void buildRow(const CubeSurface::Private* const* sources, const PrefixLobe& lobe, int f, uint32_t y, double* out) {
  const CubeSurface::Private& source = *sources[0];
  const uint32_t edge = source.edgeLength;
  const TexelTable& table = *source.texelTable;
  const int terms = termCount(lobe);
  const size_t stride = size_t(terms) * Channels;
  const double v = faceCoordinate(y, edge);
  const float* plane[Channels] = {};
  for (int c = 1; c < Channels; c++) plane[c] = sources[(c - 1) / 3]->face[f].channel((c - 1) % 3) + size_t(y) * edge;
  std::fill(out, out + stride, 0.0);
  for (uint32_t x = 0; x < edge; x++) {
    const double u = faceCoordinate(x, edge);
    const double sa = table.solidAngle(f, x, y);
    double colour[Channels];
    colour[0] = 1.0;
    for (int c = 1; c < Channels; c++) colour[c] = plane[c][x];
    const double* prev = out + x * stride;
    double* next = out + (x + 1) * stride;
    double term = sa * std::pow(1.0 + u * u + v * v, -0.5 * lobe.exponent);
    for (int k = 0; k < terms; k++) {
      for (int c = 0; c < Channels; c++) next[Channels * k + c] = prev[Channels * k + c] + term * colour[c];
      term *= u;
    }
  }
}

// A result texel's cone and what it needs on the current source face.
struct Cone {
  ConeBounds bounds;
  Vector3 d;
  unsigned texel;  // index of the result texel
  int y0, y1;      // rows of the face it may reach
  double a, b, c;  // d.U, d.V, d.N
};

struct Job {
  const CubeSurface::Private* source;
  PrefixLobe lobe;
  int terms;
  float cosCone;
  // scale[j] binom(n + j, k), k = 0 .. terms - 1, for each j
  double coef[kMaxPrefixFitDegree + 1][kMaxTerms];
};

// Weight and colour sums of each cone over the texels of row y of face f that
// pass the scans' float test; table holds the row's prefix sums. Terms is
// job.terms when the count is fixed at compile time (the common lobes), else 0.
template <int Terms, int Channels>
void addRow(const Job& job, int f, uint32_t y, const double* table, const std::vector<Cone>& cones,
            const std::vector<int>& rowRanges, double* out) {
  const CubeSurface::Private& source = *job.source;
  const TexelTable& texels = *source.texelTable;
  const uint32_t edge = source.edgeLength;
  const int terms = Terms ? Terms : job.terms;
  const size_t stride = size_t(terms) * Channels;
  const double v = faceCoordinate(y, edge);
  for (size_t j = 0; j < cones.size(); j++) {
    double* sums = out + Channels * j;
    for (int c = 0; c < Channels; c++) sums[c] = 0.0;
    // The rows apart from the cones: most cones miss most rows.
    if (int(y) < rowRanges[2 * j] || int(y) > rowRanges[2 * j + 1]) continue;
    const Cone& cone = cones[j];
    int x0 = 0, x1 = -1;
    if (!cone.bounds.columns(y, x0, x1)) continue;
    // The run of passing texels (the cone is convex): tighten the
    // conservative bound, and widen it should the float test reach past it.
    auto passes = [&](int x) { return dot(cone.d, texels.direction(f, uint32_t(x), y)) > job.cosCone; };
    if (passes(x0)) {
      while (x0 > 0 && passes(x0 - 1)) x0--;
    } else {
      while (++x0 <= x1 && !passes(x0)) {}
      if (x0 > x1) continue;
    }
    if (passes(x1)) {
      while (x1 + 1 < int(edge) && passes(x1 + 1)) x1++;
    } else {
      while (!passes(--x1)) {}
    }

    // The powers q^(n + j) = (Au + m)^(n + j) by the binomial theorem.
    const double m = cone.b * v + cone.c;
    // m^i at mk[i], with zeros below i = 0 for the terms a power lacks.
    double mkStore[kMaxPrefixFitDegree + kMaxTerms] = {};
    double* mk = mkStore + kMaxPrefixFitDegree;
    mk[0] = 1.0;
    for (int k = 1; k < terms; k++) mk[k] = mk[k - 1] * m;
    double coef[kMaxTerms];
    for (int k = 0; k < terms; k++) coef[k] = job.coef[0][k] * mk[job.lobe.power - k];
    for (int j = 1; j <= job.lobe.degree; j++)
      for (int k = 0; k < terms; k++) coef[k] += job.coef[j][k] * mk[job.lobe.power + j - k];
    double ak = 1.0;
    for (int k = 0; k < terms; k++, ak *= cone.a) coef[k] *= ak;
    const double* lo = table + size_t(x0) * stride;
    const double* hi = table + size_t(x1 + 1) * stride;
    double s[Channels] = {};
    for (int t = 0; t < terms; t++)
      for (int c = 0; c < Channels; c++) s[c] += coef[t] * (hi[Channels * t + c] - lo[Channels * t + c]);
    for (int c = 0; c < Channels; c++) sums[c] = s[c];
  }
}

template <int Sets>
void cosinePowerFilterPrefixSets(const CubeSurface::Private* const* sources, CubeSurface::Private* const* results,
                                 unsigned size, float cosinePower, EdgeFixup fixupMethod, ThreadPool& pool) {
  constexpr int kChannels = channelCount(Sets);
  if (size == 0) return;
  const CubeSurface::Private& source = *sources[0];
  const uint32_t edge = source.edgeLength;
  Job job;
  job.source = &source;
  const float coneAngle = cosinePowerConeAngle(cosinePower);
  job.cosCone = cosf(coneAngle);
  LIB_ASSERT(prefixLobe(cosinePower, job.cosCone, job.lobe));
  job.terms = termCount(job.lobe);
  for (int j = 0; j <= kMaxPrefixFitDegree; j++)
    for (int k = 0; k < kMaxTerms; k++)
      job.coef[j][k] = j <= job.lobe.degree ? job.lobe.scale[j] * binomials.c[job.lobe.power + j][k] : 0.0;
  const size_t faceTexels = size_t(size) * size;
  std::vector<Vector3> dirs(6 * faceTexels);
  for (unsigned f = 0; f < 6; f++)
    for (unsigned y = 0; y < size; y++)
      for (unsigned x = 0; x < size; x++)
        dirs[f * faceTexels + y * size + x] = texelDirection(int(f), x, y, size, fixupMethod);
  std::vector<double> sums(6 * faceTexels * kChannels, 0.0);

  if (edge >= 2) {
    const size_t tableDoubles = (size_t(edge) + 1) * size_t(job.terms) * kChannels;
    std::vector<Cone> cones;
    std::vector<int> rowRanges;  // y0, y1 of each cone
    std::vector<double> rowSums;
    for (int f = 0; f < 6; f++) {
      const FaceAxes& axes = faceAxes[f];
      cones.clear();
      rowRanges.clear();
      int yMin = int(edge), yMax = -1;
      for (unsigned i = 0; i < dirs.size(); i++) {
        const Vector3& d = dirs[i];
        Cone cone{ConeBounds(d, job.cosCone, edge), d, i, 0, -1, 0, 0, 0};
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
              thread_local std::vector<double> table;
              table.resize(tableDoubles);
              for (int i = begin; i < end; i++) {
                const uint32_t y = b0 + uint32_t(i);
                buildRow<kChannels>(sources, job.lobe, f, y, table.data());
                double* out = rowSums.data() + size_t(i) * cones.size() * kChannels;
                // p = 1 and p = 10 + e (a cubic fit): the two levels that take this path.
                if (job.terms == 2) addRow<2, kChannels>(job, f, y, table.data(), cones, rowRanges, out);
                else if (job.terms == 14) addRow<14, kChannels>(job, f, y, table.data(), cones, rowRanges, out);
                else addRow<0, kChannels>(job, f, y, table.data(), cones, rowRanges, out);
              }
            },
            int(b1 - b0), 2);
        pool.LoopWithIdleThreads(
            [&](int begin, int end) {
              for (int j = begin; j < end; j++) {
                double* total = sums.data() + size_t(cones[j].texel) * kChannels;
                for (uint32_t i = 0; i < b1 - b0; i++) {
                  const double* row = rowSums.data() + (size_t(i) * cones.size() + size_t(j)) * kChannels;
                  for (int c = 0; c < kChannels; c++) total[c] += row[c];
                }
              }
            },
            int(cones.size()), 256);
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
  if (!(n >= 1.0 && n <= kMaxPower) || !(k > 0.0 && k < 1.0) || !(std::fabs(e) <= 1e-3)) return false;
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
