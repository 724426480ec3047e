// The body that cube handles share.
#pragma once

#include <cstdint>
#include <memory>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/texel_table.h"

namespace nvtt2 {

struct CubeSurface::Private {
  int refCount = 1;
  uint32_t edgeLength = 0;
  Surface face[6];
  // Made on first need for edgeLength; dropped whenever edgeLength changes.
  std::unique_ptr<TexelTable> texelTable;

  Private() = default;
  // A copy shares the face images and has no texel table.
  Private(const Private& other);
  ~Private();

  // Six new edge x edge faces with uninitialised texels.
  void allocate(uint32_t edge);
  // Sets the edge, dropping a table made for another one.
  void setEdgeLength(uint32_t edge);
  void allocateTexelTable();
  // The cube's colour seen in direction d (bilinear on the face it hits).
  Vector3 sample(const Vector3& d) const;
};

}  // namespace nvtt2
