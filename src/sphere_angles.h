// The angles of the lat-long mapping, the same float on every platform for the
// same direction. The C libraries' atan2f and acosf differ in the last bit
// between platforms (mingw-w64's and glibc's disagree on about one texel in
// six), so these work in double from the IEEE basic operations only, which
// round exactly on every machine, and round once to float at the end. They are
// within a few double ulps of the true angle, so the float is the correctly
// rounded one but in the rarest cases.
#pragma once

// atan2(y, x) in [-pi, pi], with the C library's signs for zeros.
float PortableAtan2(float y, float x);
// The double it is rounded from, within two double ulps of the true angle.
double PortableAtan2d(double y, double x);

// acos(x) in [0, pi] for x in [-1, 1].
float PortableAcos(float x);
