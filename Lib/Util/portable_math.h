// Arctangent and arccosine with the same result on every platform. The C
// libraries' atan2, atan2f and acosf differ in the last bit between platforms
// (mingw-w64's and glibc's floats disagree on about one texel in six of the
// lat-long mapping, their doubles on some of the cube's solid angles), so these
// work in double from the IEEE basic operations only, which round exactly on
// every machine. The float forms round once at the end; being within a few
// double ulps of the true angle, they give the correctly rounded float but in
// the rarest cases.
#pragma once

// atan2(y, x) in [-pi, pi], with the C library's signs for zeros; NaN where
// an operand is NaN or both are infinite.
float PortableAtan2(float y, float x);
// The double it is rounded from, within two double ulps of the true angle,
// for operands within the range of float.
double PortableAtan2d(double y, double x);

// acos(x) in [0, pi] for x in [-1, 1].
float PortableAcos(float x);
