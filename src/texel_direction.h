// The face mapping of the cube: the direction of a face texel's centre.
#pragma once

#include "src/vec3.h"

// Unit direction of the centre of texel (x, y) of `face` (0..5, x_pos..z_neg)
// on a cube of edge `edge`. +Z is up. Fails an assertion for a position off
// the face (edge 0 included) or a face outside 0..5.
CVec3f GetTexelDirection(int face, int x, int y, int edge);
