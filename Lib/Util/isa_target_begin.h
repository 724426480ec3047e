// Opens a region of code compiled for the instruction set ISA_TARGET, a
// target string such as "avx2,fma" that the including file defines first;
// Lib/Util/isa_target_end.h closes it. The per-instruction-set files of the
// vector code include their shared code between the two.
// No include guard on purpose: each such file includes it once, paired.
#if !defined(__clang__)
// Vector arguments of inline helpers: their ABI note concerns no exported call.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define ISA_PRAGMA_TEXT(text) #text
#define ISA_PRAGMA(text) _Pragma(ISA_PRAGMA_TEXT(text))
#if defined(__clang__)
ISA_PRAGMA(clang attribute push(__attribute__((target(ISA_TARGET))), apply_to = function))
#else
#pragma GCC push_options
ISA_PRAGMA(GCC target(ISA_TARGET))
#endif
