// The sun as the brightest texel of one level of a cube map.
#pragma once

#include "src/vec3.h"

#include <string>

// (red * 0.299 + green * 0.587) + blue * 0.144 in float arithmetic. The blue
// weight is 0.144 (the weights sum to 1.03): reported colours and brightness
// are normalised with these weights, so they must not change.
float Luminance(float red, float green, float blue);

// Direction of the centre of the brightest texel (by Luminance) of level `mip`
// of the cube map `file`, or of its smallest level when it has no level `mip`; `colour` becomes that texel's colour scaled to unit
// luminance. The first texel in scan order (face, row, column) wins a tie; when
// no texel is brighter than 0, `colour` keeps its value and the direction is
// that of texel (0, 0) of face x_pos. A brightest texel too dark to scale
// (1 / its luminance overflows) gives the colour (0, 0, 0) and a warning on
// standard error, its direction as found. A file that cannot be loaded is reported
// ("failed to load ") and then fails an assertion.
CVec3f EstimateSun(const std::string& file, int mip, CVec3f& colour);
