// Whole-cube operations besides loading and filtering: statistics, clamping,
// gamma, sampling, resampling, folding into and out of a flat layout.
#include <cfloat>
#include <cmath>

#include "Lib/Core/exc_util.h"
#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

namespace nvtt2 {

namespace {

struct FacePosition {
  int column, row;
};

// (column, row) of faces x_pos .. z_neg in units of the edge, and the image size.
struct LayoutInfo {
  FacePosition face[6];
  int columns, rows;
};

// Indexed directly by the CubeLayout value, so the entries must stay in the enum's order. With
// 64-texel faces, the horizontal cross puts z_neg, cell (3, 1), at pixel (192, 64) of a 256 x 192
// image.
const LayoutInfo layoutInfo[4] = {
    {{{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {1, 3}}, 3, 4},  // vertical cross
    {{{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}}, 4, 3},  // horizontal cross
    {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, 1, 6},  // column
    {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 6, 1},  // row
};

// The latitude-longitude value is laid out as the vertical cross.
const LayoutInfo* findLayout(CubeLayout layout) {
  if (layout == CubeLayout_LatitudeLongitude) return &layoutInfo[CubeLayout_VerticalCross];
  // A null result makes fold leave the cube alone and unfold return an empty image.
  if (layout < 0 || layout > CubeLayout_Row) return nullptr;
  return &layoutInfo[layout];
}

// In the vertical cross z_neg hangs below the other faces, turned by half a turn; fold and unfold
// both ask here so that they stay inverse to each other.
bool turnsZNeg(CubeLayout layout) {
  return layout == CubeLayout_VerticalCross || layout == CubeLayout_LatitudeLongitude;
}

// A face plane outside R, G, B, A is null: a caller's error, never a read.
void checkChannel(int channel) { LIB_ASSERT(channel >= 0 && channel <= 3); }

}  // namespace

float CubeSurface::average(int channel) const {
  checkChannel(channel);
  m->allocateTexelTable();
  const uint32_t e = m->edgeLength;
  double sum = 0.0, weighted = 0.0;
  for (int f = 0; f < 6; f++) {
    const float* plane = m->face[f].channel(channel);
    for (uint32_t y = 0; y < e; y++)
      for (uint32_t x = 0; x < e; x++) {
        const double w = m->texelTable->solidAngle(f, x, y);
        sum += w;
        weighted += w * plane[size_t(y) * e + x];
      }
  }
  // No texels (or no weight): 0 rather than 0 / 0.
  if (!(sum > 0.0)) return 0.0f;
  return float(weighted / sum);
}

// An empty cube reports the start values.
void CubeSurface::range(int channel, float* minimum, float* maximum) const {
  checkChannel(channel);
  float lo = FLT_MAX, hi = -FLT_MAX;
  const size_t n = size_t(m->edgeLength) * m->edgeLength;
  for (int f = 0; f < 6; f++) {
    const float* plane = n ? m->face[f].channel(channel) : nullptr;
    for (size_t i = 0; i < n; i++) {
      const float v = plane[i];
      if (!(v > lo)) lo = v;
      if (!(hi > v)) hi = v;
    }
  }
  *minimum = lo;
  *maximum = hi;
}

void CubeSurface::clamp(int channel, float low, float high) {
  checkChannel(channel);
  if (m->edgeLength == 0) return;
  detach();
  for (int f = 0; f < 6; f++) m->face[f].clamp(channel, low, high);
}

void CubeSurface::toGamma(float gamma) {
  if (m->edgeLength == 0) return;
  detach();
  for (int f = 0; f < 6; f++) m->face[f].toGamma(gamma);
}

void CubeSurface::toLinear(float gamma) {
  if (m->edgeLength == 0) return;
  detach();
  for (int f = 0; f < 6; f++) m->face[f].toLinear(gamma);
}

// The face of d's major axis (ties go to the later axis, zero counts as
// negative), then the point where d meets it, as face coordinates in [0, 1]
// that address the same texel centres as texelDirection.
Vector3 CubeSurface::Private::sample(const Vector3& d) const {
  const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  int f;
  float major;
  // Strict comparisons settle the ties: (1, 1, 0) fails here and goes to face 2, while (1, 1, 1)
  // falls through to face 4.
  if (ax > ay && ax > az) {
    f = d.x > 0 ? 0 : 1;
    major = ax;
  } else if (ay > az) {
    f = d.y > 0 ? 2 : 3;
    major = ay;
  } else {
    f = d.z > 0 ? 4 : 5;
    major = az;
  }
  // A zero vector has no face and gives black instead of a division by zero; the negated test also
  // catches a NaN.
  if (!(major > 0.0f)) return Vector3{0, 0, 0};
  // Dividing by the major component puts the point on the face plane, where u and v lie in [-1,
  // 1]. For d = (2, 1, 0), major is 2 and the y component becomes 0.5 in magnitude, so its
  // coordinate ends at 0.75 or 0.25, depending on the axis's sign.
  const float u = dot(d, faceAxes[f].u) / major, v = dot(d, faceAxes[f].v) / major;
  const float s = (u + 1.0f) * 0.5f, t = (v + 1.0f) * 0.5f;
  const Surface& image = face[f];
  return Vector3{image.sampleLinearClamp(0, s, t), image.sampleLinearClamp(1, s, t), image.sampleLinearClamp(2, s, t)};
}

CubeSurface CubeSurface::fastResample(unsigned size, EdgeFixup fixupMethod) const {
  CubeSurface result;
  result.m->allocate(size);
  for (int f = 0; f < 6; f++) {
    float* r = size ? result.m->face[f].channel(0) : nullptr;
    float* g = size ? result.m->face[f].channel(1) : nullptr;
    float* b = size ? result.m->face[f].channel(2) : nullptr;
    float* a = size ? result.m->face[f].channel(3) : nullptr;
    for (unsigned y = 0; y < size; y++)
      for (unsigned x = 0; x < size; x++) {
        const Vector3 c = m->sample(texelDirection(f, x, y, size, fixupMethod));
        const size_t i = size_t(y) * size + x;
        r[i] = c.x;
        g[i] = c.y;
        b[i] = c.z;
        a[i] = 1.0f;
      }
  }
  return result;
}

void CubeSurface::fold(const Surface& image, CubeLayout layout) {
  const LayoutInfo* info = findLayout(layout);
  if (!info) return;
  const int e = turnsZNeg(layout)              ? image.height() / 4
                : layout == CubeLayout_HorizontalCross ? image.width() / 4
                : layout == CubeLayout_Column          ? image.width()
                                                       : image.height();
  if (e <= 0 || image.width() < info->columns * e || image.height() < info->rows * e) return;
  // A fresh body has no texel table; an unshared one drops it if the edge changes.
  detach();
  m->setEdgeLength(uint32_t(e));
  for (int f = 0; f < 6; f++) {
    const int x0 = info->face[f].column * e, y0 = info->face[f].row * e;
    m->face[f] = image.createSubImage(x0, x0 + e - 1, y0, y0 + e - 1, 0, 0);
  }
  if (turnsZNeg(layout)) {
    m->face[5].flipX();
    m->face[5].flipY();
  }
}

Surface CubeSurface::unfold(CubeLayout layout) const {
  Surface image;
  const LayoutInfo* info = findLayout(layout);
  const int e = int(m->edgeLength);
  if (!info || e == 0) return image;
  // The crosses have twelve cells for six faces; the other cells keep whatever setImage put there.
  image.setImage(info->columns * e, info->rows * e, 1);
  for (int f = 0; f < 6; f++) {
    Surface face = m->face[f];  // a turned copy, so that the shared face stays as it is
    if (f == 5 && turnsZNeg(layout)) {
      face.flipX();
      face.flipY();
    }
    image.copy(face, 0, 0, 0, e, e, 1, info->face[f].column * e, info->face[f].row * e, 0);
  }
  return image;
}

CubeSurface CubeSurface::irradianceFilter(unsigned, EdgeFixup) const {
  m->allocateTexelTable();
  return CubeSurface();
}

}  // namespace nvtt2
