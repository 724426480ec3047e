/*
 * Shares one counted body among handles: copying bumps the count, the last handle to go deletes
 * the body, and face() exposes the shared surfaces, so a writer wanting privacy calls detach()
 * first.
 */
#include "src/cubemap/cube_surface.h"

#include "src/cubemap/cube_surface_private.h"

namespace nvtt2 {

CubeSurface::Private::Private(const Private& other) : refCount(1), edgeLength(other.edgeLength) {
  for (int i = 0; i < 6; i++) face[i] = other.face[i];
}

CubeSurface::Private::~Private() = default;

void CubeSurface::Private::setEdgeLength(uint32_t edge) {
  // A table is laid out for one edge, so another edge would misindex it; setting the same edge
  // again keeps it.
  if (texelTable && texelTable->size() != edge) texelTable.reset();
  edgeLength = edge;
}

void CubeSurface::Private::allocate(uint32_t edge) {
  setEdgeLength(edge);
  for (int i = 0; i < 6; i++) face[i].setImage(int(edge), int(edge), 1);
}

void CubeSurface::Private::allocateTexelTable() {
  if (!texelTable) texelTable.reset(new TexelTable(edgeLength));
}

CubeSurface::CubeSurface() : m(new Private) {}

CubeSurface::CubeSurface(const CubeSurface& other) : m(other.m) { m->refCount++; }

CubeSurface::~CubeSurface() {
  if (--m->refCount == 0) delete m;
}

CubeSurface& CubeSurface::operator=(const CubeSurface& other) {
  other.m->refCount++;  // first, so that self-assignment keeps the body
  if (--m->refCount == 0) delete m;
  m = other.m;
  return *this;
}

void CubeSurface::detach() {
  if (m->refCount < 2) return;
  // The copy starts at a count of 1, and the old body still has a holder because at least two
  // shared it.
  Private* own = new Private(*m);
  m->refCount--;
  m = own;
}

bool CubeSurface::isNull() const { return m->edgeLength == 0; }
int CubeSurface::edgeLength() const { return int(m->edgeLength); }
Surface& CubeSurface::face(int i) { return m->face[i]; }
const Surface& CubeSurface::face(int i) const { return m->face[i]; }

}  // namespace nvtt2
