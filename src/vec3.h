// A small float 3-vector for texel directions and sun colours.
#pragma once

#include <cmath>

struct CVec3f {
  float x, y, z;

  CVec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  explicit CVec3f(float s) : x(s), y(s), z(s) {}

  static float LengthSq(const CVec3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
  // No guard against a zero vector: callers only normalise directions.
  static CVec3f Normalize(const CVec3f& v);
};

inline CVec3f operator*(float s, const CVec3f& v) { return CVec3f(s * v.x, s * v.y, s * v.z); }

inline CVec3f operator/(const CVec3f& v, float s) {
  const float inv = 1.0f / s;
  return inv * v;
}

inline CVec3f CVec3f::Normalize(const CVec3f& v) { return (1.0f / sqrtf(LengthSq(v))) * v; }
