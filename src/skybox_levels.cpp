/*
 * Counts halvings down to 1: edge 5 runs 5, 2, 1, so 3 levels unless mips is lower.
 */
#include "src/skybox_levels.h"

#include <algorithm>

int SkyboxLevels(int faceEdge, int size, int mips) {
  int levels = 1;
  for (int edge = std::min(faceEdge, size); edge > 1; edge >>= 1) ++levels;
  return std::min(levels, std::max(1, mips));
}
