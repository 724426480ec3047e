#include "src/cubemap/texel_table.h"

#include <algorithm>
#include <cmath>

#include "Lib/Util/ThreadPool.h"
#include "Lib/Util/portable_math.h"

namespace nvtt2 {

const FaceAxes faceAxes[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},   // x_pos: (1, -v, -u)
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // x_neg: (-1, -v, u)
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},     // y_pos: (u, 1, v)
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},   // y_neg: (u, -1, -v)
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},    // z_pos: (u, -v, 1)
    {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},  // z_neg: (-u, -v, -1)
};

namespace {

float faceCoordinate(uint32_t i, uint32_t edgeLength, EdgeFixup fixup) {
  if (fixup == EdgeFixup_Stretch) return 2.0f * float(i) / float(edgeLength - 1) - 1.0f;
  float u = (float(i) + 0.5f) * (2.0f / float(edgeLength)) - 1.0f;
  if (fixup == EdgeFixup_Warp) {
    const float a = powf(float(edgeLength), 2.0f) / powf(float(edgeLength - 1), 3.0f);
    u = u + a * powf(u, 3.0f);
  }
  return u;
}

}  // namespace

Vector3 texelDirection(int face, uint32_t x, uint32_t y, uint32_t edgeLength, EdgeFixup fixup) {
  const float u = faceCoordinate(x, edgeLength, fixup);
  const float v = faceCoordinate(y, edgeLength, fixup);
  Vector3 d{0, 0, 0};
  // Written out per face (not N + uU + vV) so that signs and zeros come out as
  // the face mapping states them.
  switch (face) {
    case 0: d = {1.0f, -v, -u}; break;
    case 1: d = {-1.0f, -v, u}; break;
    case 2: d = {u, 1.0f, v}; break;
    case 3: d = {u, -1.0f, -v}; break;
    case 4: d = {u, -v, 1.0f}; break;
    case 5: d = {-u, -v, -1.0f}; break;
    default: break;
  }
  // A face outside 0 to 5 leaves d at zero; the tiny addend keeps the division finite and the
  // result zero. For real faces the length is at least 1 and the addend rounds away.
  const float inv = 1.0f / (sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) + 1e-37f);
  return Vector3{d.x * inv, d.y * inv, d.z * inv};
}

double areaElement(double x, double y) { return PortableAtan2d(x * y, std::sqrt(x * x + y * y + 1.0)); }

float solidAngleTerm(uint32_t x, uint32_t y, double inverseEdge) {
  const double u = (double(x) + 0.5) * 2.0 * inverseEdge - 1.0;
  const double v = (double(y) + 0.5) * 2.0 * inverseEdge - 1.0;
  const double x0 = u - inverseEdge, x1 = u + inverseEdge;
  const double y0 = v - inverseEdge, y1 = v + inverseEdge;
  // Inclusion-exclusion over the texel's four corners. With edge 1 each corner contributes pi/6,
  // giving 2 pi/3, one sixth of the sphere.
  return float(areaElement(x0, y0) - areaElement(x0, y1) - areaElement(x1, y0) + areaElement(x1, y1));
}

TexelTable::TexelTable(uint32_t edgeLength)
    : m_size(edgeLength),
      m_stride(size_t(edgeLength) + (edgeLength % 16 == 0 ? 16 : 0)),
      m_quadrantBase(edgeLength / 2),
      m_quadrantSide((edgeLength + 1) / 2) {
  const double inverseEdge = edgeLength ? 1.0 / double(edgeLength) : 0.0;
  m_solidAngleQuadrant.resize(size_t(m_quadrantSide) * m_quadrantSide);
  for (uint32_t iy = 0; iy < m_quadrantSide; iy++)
    for (uint32_t ix = 0; ix < m_quadrantSide; ix++)
      m_solidAngleQuadrant[size_t(iy) * m_quadrantSide + ix] =
          solidAngleTerm(m_quadrantBase + ix, m_quadrantBase + iy, inverseEdge);

  const size_t faceTexels = size_t(edgeLength) * m_stride;
  // Not zero-filled up front: the row tasks write every float, padding included.
  // Cache-set slots 0 to 4 of the planes a scan reads together (PaddedColours takes the next ones).
  m_faceSolidAngle = PlaneBuffer(faceTexels + kPadding, 4 * kPlaneSlotStep);
  int slot = 0;
  for (auto* plane : {&m_dirX, &m_dirY, &m_dirZ, &m_normDefect})
    *plane = PlaneBuffer(6 * faceTexels + kPadding, kPlaneSlotStep * slot++);
  float* const planes[4] = {m_dirX.get(), m_dirY.get(), m_dirZ.get(), m_normDefect.get()};
  const size_t end = 6 * faceTexels;
  for (float* plane : planes) std::fill(plane + end, plane + end + kPadding, 0.0f);
  std::fill(m_faceSolidAngle.get() + faceTexels, m_faceSolidAngle.get() + faceTexels + kPadding, 0.0f);
  // Rows of all faces in parallel: at edge 1024 that is six million directions.
  const int rows = 6 * int(edgeLength);
  GetThreadPool().Loop(
      [this, edgeLength, &planes](int begin, int end) {
        for (int row = begin; row < end; row++) {
          const int f = row / int(edgeLength);
          const uint32_t y = uint32_t(row) % edgeLength;
          const size_t rowEnd = index(f, 0, y) + m_stride;
          for (float* plane : planes) std::fill(plane + rowEnd - (m_stride - edgeLength), plane + rowEnd, 0.0f);
          if (f == 0)
            std::fill(m_faceSolidAngle.get() + faceIndex(edgeLength, y), m_faceSolidAngle.get() + faceIndex(0, y + 1), 0.0f);
          for (uint32_t x = 0; x < edgeLength; x++) {
            const size_t i = index(f, x, y);
            const Vector3 d = texelDirection(f, x, y, edgeLength, EdgeFixup_None);
            m_dirX.get()[i] = d.x;
            m_dirY.get()[i] = d.y;
            m_dirZ.get()[i] = d.z;
            m_normDefect.get()[i] = float(1.0 - (double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
            if (f == 0) m_faceSolidAngle.get()[faceIndex(x, y)] = solidAngle(0, x, y);
          }
        }
      },
      rows, std::max(1, 8192 / std::max(int(edgeLength), 1)));
}

// At edge 5, columns 0 and 4 both read stored column 2 and the centre reads 0; at edge 4, columns
// 1 and 2 share column 0. Both x and y must be below size().
float TexelTable::solidAngle(int, uint32_t x, uint32_t y) const {
  // Fold the face onto its quadrant by the symmetry about both centre lines.
  const uint32_t ix = (x >= m_quadrantBase ? x : m_size - 1 - x) - m_quadrantBase;
  const uint32_t iy = (y >= m_quadrantBase ? y : m_size - 1 - y) - m_quadrantBase;
  return m_solidAngleQuadrant[size_t(iy) * m_quadrantSide + ix];
}

}  // namespace nvtt2
