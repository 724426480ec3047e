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

namespace portable_math_detail {
// atan(k / 16), correctly rounded: the nodes of the arctangent, shared with
// the resampler's vector form of it (the same operations lane by lane).
inline constexpr double kAtanOfSixteenths[17] = {
    0x0.0p+0,
    0x1.ff55bb72cfdeap-5,
    0x1.fd5ba9aac2f6ep-4,
    0x1.7b97b4bce5b02p-3,
    0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2,
    0x1.6f61941e4def1p-2,
    0x1.a64eec3cc23fdp-2,
    0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1,
    0x1.1e00babdefeb4p-1,
    0x1.345f01cce37bbp-1,
    0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1,
    0x1.700a7c5784634p-1,
    0x1.819d0b7158a4dp-1,
    0x1.921fb54442d18p-1,
};
inline constexpr double kPi = 0x1.921fb54442d18p+1;
inline constexpr double kHalfPi = 0x1.921fb54442d18p+0;
}  // namespace portable_math_detail
