// Which source texels of a face can pass a cone test, solved per face and row.
//
// A texel of face f points along N + uU + vV. For a direction d let A = d.U,
// B = d.V, C = d.N and k the cosine of the cone. The texel passes when
// (Au + Bv + C) / sqrt(1 + u^2 + v^2) > k, that is where L = Au + Bv + C > 0
// and Q = L^2 - k^2 (1 + u^2 + v^2) > 0. For k > 0 the cone is convex, so on
// every row (v fixed) the passing u form one interval, bounded by the roots of
// the quadratic Q(u), and the rows with any passing u form one interval,
// bounded by the roots of the discriminant of Q(u) as a function of v (the
// columns of the whole face likewise, with u and v swapped).
//
// The bounds are conservative: k is lowered by a margin that covers the float
// rounding of the stored directions and of the cone test, and every interval
// is widened by one texel, so no texel that passes the exact float test is
// ever left out.
#pragma once

#include <cstdint>

#include "src/cubemap/texel_table.h"

namespace nvtt2 {

class ConeBounds {
 public:
  // d: the cone's axis, cosCone: the exact test's threshold, edge: the face edge.
  ConeBounds(const Vector3& d, float cosCone, uint32_t edge);

  // Rows [y0, y1] of face f that may hold passing texels; false when none can.
  bool rows(int face, int& y0, int& y1);
  // Columns [x0, x1] of row y of the face set by the last rows(); false when none.
  bool columns(uint32_t y, int& x0, int& x1) const;
  // Columns [x0, x1] of all rows of that face together (the cone's bounding
  // box with rows()); false when none.
  bool faceColumns(int& x0, int& x1) const;

  // columns(y) of four cones at once, each on the face of its last rows(),
  // with its results exactly (the same operations in the same order, lane by
  // lane); a cone without texels there gets x0 > x1. Needs AVX2: callers
  // check the CPU. Four chains of a square root and two roundings in one
  // pass cost little more than one.
  static void columnsOfFour(const ConeBounds* const* cones, uint32_t y, int* x0, int* x1);

 private:
  // The index range along the face axis whose coefficient (A or B) is
  // `along`, given the other one, `across`.
  bool faceRange(double across, double along, int& i0, int& i1) const;

  double m_dx, m_dy, m_dz;
  double m_k;  // lowered threshold; <= 0 means no bound (cone too wide)
  double m_k2;
  uint32_t m_edge;
  double m_halfEdge;  // edge / 2: texel centres per unit of u or v
  float m_stepF;      // 2 / edge in float, as the stored directions were made
  double m_a, m_b, m_c;  // A, B, C of the current face
  double m_qa, m_invQa;  // A^2 - k^2, the u^2 coefficient of every row's Q(u), and its inverse
};

}  // namespace nvtt2
