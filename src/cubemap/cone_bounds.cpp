#include "src/cubemap/cone_bounds.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>

namespace nvtt2 {

namespace {

// Cosines of float directions are exact to a few 1e-7; this margin is far wider.
constexpr double kCosineMargin = 1e-5;

// Index range [i0, i1] of the texel centres (i + 0.5) * step - 1 inside the
// open interval (lo, hi), widened by one on each side and clamped to the face.
// halfEdge = 1 / step; the widening covers the rounding of the product.
bool centreRange(double lo, double hi, double halfEdge, uint32_t edge, int& i0, int& i1) {
  const double first = std::ceil((lo + 1.0) * halfEdge - 0.5) - 1.0;
  const double last = std::floor((hi + 1.0) * halfEdge - 0.5) + 1.0;
  const double maxIndex = double(edge) - 1.0;
  const double a = first < 0.0 ? 0.0 : first;
  const double b = last > maxIndex ? maxIndex : last;
  if (!(a <= b)) return false;  // also false for NaN bounds
  i0 = int(a);
  i1 = int(b);
  return true;
}

// Where q(t) = a t^2 + 2 b t + c > 0, when that is a bounded interval (a < 0);
// false when the set is empty.
bool positiveBetweenRoots(double a, double b, double c, double& lo, double& hi) {
  const double disc = b * b - a * c;
  if (!(disc > 0.0)) return false;
  const double q = -(b + std::copysign(std::sqrt(disc), b));  // no cancellation
  const double r1 = q / a;
  const double r2 = q != 0.0 ? c / q : -r1;
  lo = r1 < r2 ? r1 : r2;
  hi = r1 < r2 ? r2 : r1;
  return true;
}

}  // namespace

ConeBounds::ConeBounds(const Vector3& d, float cosCone, uint32_t edge)
    : m_dx(d.x), m_dy(d.y), m_dz(d.z), m_k(double(cosCone) - kCosineMargin), m_k2(m_k * m_k), m_edge(edge),
      m_halfEdge(0.5 * double(edge)),
      m_stepF(edge ? 2.0f / float(edge) : 0.0f), m_a(0), m_b(0), m_c(0), m_qa(0), m_invQa(0) {}

bool ConeBounds::rows(int face, int& y0, int& y1) {
  const FaceAxes& axes = faceAxes[face];
  m_a = m_dx * axes.u.x + m_dy * axes.u.y + m_dz * axes.u.z;
  m_b = m_dx * axes.v.x + m_dy * axes.v.y + m_dz * axes.v.z;
  m_c = m_dx * axes.n.x + m_dy * axes.n.y + m_dz * axes.n.z;
  m_qa = m_a * m_a - m_k2;
  m_invQa = 1.0 / m_qa;
  y0 = 0;
  y1 = int(m_edge) - 1;
  if (m_edge == 0) return false;
  return faceRange(m_a, m_b, y0, y1);
}

bool ConeBounds::faceColumns(int& x0, int& x1) const {
  x0 = 0;
  x1 = int(m_edge) - 1;
  if (m_edge == 0) return false;
  return faceRange(m_b, m_a, x0, x1);
}

bool ConeBounds::faceRange(double across, double along, int& i0, int& i1) const {
  if (!(m_k > 0.0)) return true;
  const double k2 = m_k2;
  if (across * across - k2 >= 0.0) return true;  // lines unbounded across: no bound needed
  // The quadratic across line t has a real root pair iff
  // (A^2+B^2-k^2) t^2 + 2 along C t + (across^2+C^2-k^2) > 0.
  const double alpha = across * across + along * along - k2;
  if (alpha >= 0.0) return true;  // the cone reaches the plane's horizon: keep all lines
  double lo = 0, hi = 0;
  if (!positiveBetweenRoots(alpha, along * m_c, across * across + m_c * m_c - k2, lo, hi)) return false;
  // A bounded section lies on the plane only when the axis points at it.
  if (!(m_c > 0.0)) return false;
  return centreRange(lo, hi, m_halfEdge, m_edge, i0, i1);
}

bool ConeBounds::columns(uint32_t y, int& x0, int& x1) const {
  x0 = 0;
  x1 = int(m_edge) - 1;
  if (!(m_k > 0.0)) return true;
  // v exactly as the stored directions were made.
  const double v = double((float(y) + 0.5f) * m_stepF - 1.0f);
  const double m = m_b * v + m_c;
  const double a = m_qa;
  const double b = m_a * m;
  const double c = m * m - m_k2 * (1.0 + v * v);
  if (std::fabs(a) < 1e-12) return true;  // nearly linear: no useful bound
  // a < 0: Q > 0 only between its roots; a > 0: outside them.
  const double disc = b * b - a * c;
  if (!(disc > 0.0)) return a > 0.0;
  // Roots (-b -+ sqrt(disc)) / a: their absolute error stays far below a
  // texel while |a| >= 1e-12, so no cancellation-free form is needed.
  const double root = std::sqrt(disc);
  const double r1 = (-b - root) * m_invQa, r2 = (-b + root) * m_invQa;
  if (a < 0.0) {
    const double lo = r1 < r2 ? r1 : r2, hi = r1 < r2 ? r2 : r1;
    // L keeps one sign between the roots (Q < 0 wherever L = 0).
    if (!(m_a * (0.5 * (lo + hi)) + m > 0.0)) return false;
    return centreRange(lo, hi, m_halfEdge, m_edge, x0, x1);
  }
  // L > 0 picks the ray on A's side.
  if (m_a > 0.0) return centreRange(r2, HUGE_VAL, m_halfEdge, m_edge, x0, x1);
  return centreRange(-HUGE_VAL, r1, m_halfEdge, m_edge, x0, x1);
}

__attribute__((target("avx2"))) void ConeBounds::columnsOfFour(const ConeBounds* const* cones, uint32_t y, int* x0,
                                                                int* x1) {
  typedef double D __attribute__((vector_size(32)));
  typedef int64_t L __attribute__((vector_size(32)));
  D k, k2, a, b, c, qa, invQa, halfEdge, maxIndex, v;
  for (int i = 0; i < 4; i++) {
    const ConeBounds& t = *cones[i];
    k[i] = t.m_k, k2[i] = t.m_k2, a[i] = t.m_a, b[i] = t.m_b, c[i] = t.m_c, qa[i] = t.m_qa, invQa[i] = t.m_invQa;
    halfEdge[i] = t.m_halfEdge;
    maxIndex[i] = double(t.m_edge) - 1.0;
    v[i] = double((float(y) + 0.5f) * t.m_stepF - 1.0f);
  }
  // columns() for every lane, its branches turned into selects.
  const D m = b * v + c;
  const D bq = a * m;
  const D cq = m * m - k2 * (1.0 + v * v);
  const D disc = bq * bq - qa * cq;
  const D root = (D)_mm256_sqrt_pd((__m256d)disc);
  const D r1 = (-bq - root) * invQa, r2 = (-bq + root) * invQa;
  const L r1First = r1 < r2;
  const D lo = r1First ? r1 : r2, hi = r1First ? r2 : r1;
  const D zero = {0, 0, 0, 0}, inf = zero + HUGE_VAL;
  const L between = qa < 0.0;
  const L aPositive = a > 0.0;
  const D first = between ? lo : aPositive ? r2 : -inf;
  const D last = between ? hi : aPositive ? inf : r1;
  const D from = (D)_mm256_round_pd((__m256d)((first + 1.0) * halfEdge - 0.5), _MM_FROUND_TO_POS_INF) - 1.0;
  const D to = (D)_mm256_round_pd((__m256d)((last + 1.0) * halfEdge - 0.5), _MM_FROUND_TO_NEG_INF) + 1.0;
  const D i0 = from < 0.0 ? zero : from;
  const D i1 = to > maxIndex ? maxIndex : to;
  const L sideOk = between ? L(a * (0.5 * (lo + hi)) + m > 0.0) : L{} - 1;
  for (int i = 0; i < 4; i++) {
    const int whole = int(cones[i]->m_edge) - 1;
    bool any;
    if (!(k[i] > 0.0) || std::fabs(qa[i]) < 1e-12) {
      x0[i] = 0, x1[i] = whole, any = true;
    } else if (!(disc[i] > 0.0)) {
      x0[i] = 0, x1[i] = whole, any = qa[i] > 0.0;
    } else {
      any = sideOk[i] && i0[i] <= i1[i];
      if (any) x0[i] = int(i0[i]), x1[i] = int(i1[i]);
    }
    if (!any) x0[i] = 0, x1[i] = -1;
  }
}

}  // namespace nvtt2
