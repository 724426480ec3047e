// Texel directions and solid angles of a cube map, and their per-edge cache.
//
// Face convention (faces x_pos, x_neg, y_pos, y_neg, z_pos, z_neg): texel (x, y)
// has face coordinates u (from x) and v (from y) in [-1, 1]; the unnormalised
// direction is N + u U + v V with the face's normal N and axes U, V (faceAxes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/cubemap/plane_buffer.h"

namespace nvtt2 {

struct Vector3 {
  float x, y, z;
};

inline float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// How texels are placed on a face. The conversion uses None.
enum EdgeFixup {
  EdgeFixup_None = 0,
  EdgeFixup_Stretch = 1,  // outer texel centres on the face edges (edge >= 2)
  EdgeFixup_Warp = 2,     // centres pushed outwards by a cubic (edge >= 2)
};

// Normal N and axes U, V of each face: a texel points along N + u U + v V.
struct FaceAxes {
  Vector3 n, u, v;
};
extern const FaceAxes faceAxes[6];

// Unit direction through texel (x, y) of a face (0 to 5); nothing is checked.
Vector3 texelDirection(int face, uint32_t x, uint32_t y, uint32_t edgeLength, EdgeFixup fixup);

// Solid angle of the region of the face square from its centre to (x, y).
double areaElement(double x, double y);
// Solid angle of texel (x, y) of a face of edge 1 / inverseEdge, computed in
// double: as a float difference of four arctangents it loses several percent
// per texel near the corners of large faces.
float solidAngleTerm(uint32_t x, uint32_t y, double inverseEdge);

// Directions and solid angles of every texel of a cube of one edge length.
// Made once, then only read (by many threads at once).
class TexelTable {
 public:
  explicit TexelTable(uint32_t edgeLength);

  uint32_t size() const { return m_size; }
  Vector3 direction(int face, uint32_t x, uint32_t y) const {
    const size_t i = index(face, x, y);
    return Vector3{m_dirX.get()[i], m_dirY.get()[i], m_dirZ.get()[i]};
  }
  // Every face has the same solid angles; the face is not used.
  float solidAngle(int face, uint32_t x, uint32_t y) const;

  // Planar copies for the vector filter: component planes of the directions
  // (6 faces x size rows, texel (x, y) of face f at index(f, x, y)) and the
  // solid angles of one face (texel (x, y) at faceIndex(x, y)). Rows are
  // rowStride() floats apart: a row of a power-of-two edge padded by one cache
  // line, so that the rows a cone reads do not all fall into the same cache
  // sets. Each array has kPadding readable floats past its end so that vector
  // loads of a row's tail stay inside.
  static constexpr size_t kPadding = 16;
  const float* directionX() const { return m_dirX.get(); }
  const float* directionY() const { return m_dirY.get(); }
  const float* directionZ() const { return m_dirZ.get(); }
  const float* faceSolidAngles() const { return m_faceSolidAngle.get(); }
  // 1 - |direction|^2 of each texel, for evaluating 1 - cos accurately.
  const float* normDefect() const { return m_normDefect.get(); }

  size_t index(int face, uint32_t x, uint32_t y) const { return (size_t(face) * m_size + y) * m_stride + x; }
  size_t faceIndex(uint32_t x, uint32_t y) const { return size_t(y) * m_stride + x; }
  size_t rowStride() const { return m_stride; }

 private:
  uint32_t m_size;
  size_t m_stride;
  uint32_t m_quadrantBase;  // first column/row of the stored quadrant: size / 2
  uint32_t m_quadrantSide;  // (size + 1) / 2, so odd edges keep their centre row
  std::vector<float> m_solidAngleQuadrant;
  PlaneBuffer m_faceSolidAngle;
  PlaneBuffer m_dirX, m_dirY, m_dirZ, m_normDefect;
};

}  // namespace nvtt2
