#pragma once
#include "kernels/YKernelDispatch.h"

#include <cstdint>

// The run that text ordering passes over before it compares unit by unit:
// the number of leading units within limit (>= 0) where first and second
// agree, exactly or, when lower, after 'A' to 'Z' are lowered in both, and
// first holds no zero unit. A unit is a Latin-1 byte (char) or a UTF-16 unit
// (char16_t), taken by its code. No unit at or past limit of either text is
// read, so callers may pass texts that end there.
// Core's ordering calls these for long texts only; short ones stay inline.
// Threads: any; the kernels keep no state.
#define YVEC_TEXT_RUN_KERNELS(X, C)                                                                          \
    X(VecTextRunLatin1, int32_t, (const char* first, const char* second, int32_t limit, bool lower),         \
      (first, second, limit, lower))                                                                         \
    X(VecTextRunLatin1Utf16, int32_t,                                                                        \
      (const char* first, const char16_t* second, int32_t limit, bool lower), (first, second, limit, lower)) \
    X(VecTextRunUtf16Latin1, int32_t,                                                                        \
      (const char16_t* first, const char* second, int32_t limit, bool lower), (first, second, limit, lower)) \
    X(VecTextRunUtf16, int32_t, (const char16_t* first, const char16_t* second, int32_t limit, bool lower),  \
      (first, second, limit, lower))

#define YVEC_TEXT_RUN_DECLARE(name, R, params, args)                                                         \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)

YVEC_TEXT_RUN_KERNELS(YVEC_TEXT_RUN_DECLARE, YVEC_TEXT_RUN_DECLARE)

#undef YVEC_TEXT_RUN_DECLARE

// The same four kernels as one overloaded call, for templates over unit types.
inline int32_t VecTextRun(const char* first, const char* second, int32_t limit, bool lower) noexcept {
    return VecTextRunLatin1(first, second, limit, lower);
}
inline int32_t VecTextRun(const char* first, const char16_t* second, int32_t limit, bool lower) noexcept {
    return VecTextRunLatin1Utf16(first, second, limit, lower);
}
inline int32_t VecTextRun(const char16_t* first, const char* second, int32_t limit, bool lower) noexcept {
    return VecTextRunUtf16Latin1(first, second, limit, lower);
}
inline int32_t VecTextRun(const char16_t* first, const char16_t* second, int32_t limit, bool lower) noexcept {
    return VecTextRunUtf16(first, second, limit, lower);
}
