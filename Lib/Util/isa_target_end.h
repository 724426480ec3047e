// Closes the region that Lib/Util/isa_target_begin.h opened.
// No include guard on purpose: each such file includes it once, paired.
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#undef ISA_PRAGMA
#undef ISA_PRAGMA_TEXT
#undef ISA_TARGET
