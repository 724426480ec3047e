// a * b + c rounded once, for x86-64 without fused multiply-add: the filter's
// baseline kernel gives the bits of its AVX2 and AVX-512 kernels with it.
//
// In SSE2 doubles: the product of two floats is exact in double, the sum's
// rounding error comes from Knuth's two-sum, and the sum rounded to odd (its
// last bit set when inexact) then rounds to the nearest float as the exact
// value would (Boldo and Melquiond, "When double rounding is odd", 2005).
#pragma once

#include <cstdint>

namespace nvtt2 {

typedef float Float4 __attribute__((vector_size(16)));

inline __attribute__((always_inline)) Float4 exactMultiplyAdd(Float4 a, Float4 b, Float4 c) {
  typedef double D __attribute__((vector_size(32)));
  typedef int64_t L __attribute__((vector_size(32)));
  const D product = __builtin_convertvector(a, D) * __builtin_convertvector(b, D);
  const D addend = __builtin_convertvector(c, D);
  const D sum = product + addend;
  const D part = sum - product;
  const D error = (product - (sum - part)) + (addend - part);
  const L bits = (L)sum;
  const L exponentMask = L{} + 0x7ff0000000000000;
  // Inexact and even: one step towards the exact value makes the last bit odd
  // (Inf and NaN stay as they are).
  const L stepped = (error != D{}) & ((bits & 1) == 0) & ((bits & exponentMask) != exponentMask);
  const L towards = (((L)error ^ bits) < 0) | 1;  // -1: the exact value is nearer to zero
  return __builtin_convertvector((D)(bits + (stepped & towards)), Float4);
}

}  // namespace nvtt2
