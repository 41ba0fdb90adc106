#pragma once
#include "kernels/YKernelDispatch.h"

#include <cstdint>

// The AlphaBlend loops of the software drawer over a rectangle of 32-bit
// pixels (blue in the lowest byte, then green, red and straight alpha), one
// row after another with each buffer's own pitch in elements. Each pixel's
// blue, green and red become mix(d, s, a): s exactly at a = 255, d unchanged
// at a = 0, else (d * (255 - a) + s * a) >> 8; its alpha byte is never
// written. The result is the same bit for bit in every build and equal to
// the drawer's one-pixel formula.
//
// - Fill: s and a are the colour's channels and alpha.
// - Blit: s is the source pixel, a = ((source alpha + 1) * opacity) >> 8.
// - Mask: s is the colour, a = ((colour alpha + 1) * coverage) >> 8 with the
//   coverage byte under the pixel.
//
// The bilinear stretch's loops over one row of count words (0 or less
// changes nothing), every byte of a word alike, alpha included:
// - MixPixelRows: out = (top x topWeight + bottom x bottomWeight) >> 8.
// - MixPixelPairs: out[k] = (line[columns[k]] x wa + line[columns[k] + 1] x
//   wb) >> 8, weights[k] holding wa in its low and wb in its high 16 bits.
//   In both the weights are at most 256 and their sum at most 256, so that
//   256 and 0 give one word exactly.
// - ScaleAlphaCopy: pixels = the source word with its alpha a = ((alpha + 1)
//   * opacity) >> 8 (the Copy mode of the stretched blit); pixels may be
//   source.
//
// A width or height of 0 or less changes nothing. The pixels may be the
// source's own only where every row of the rectangle lies wholly before or
// wholly after the row it reads (the wide builds read a vector ahead).
// Threads: any; the kernels keep no state, allocate nothing and take no lock.
#define YVEC_PIXEL_BLEND_KERNELS(X, C)                                                                       \
    X(VecAlphaBlendFill, void,                                                                               \
      (uint32_t * pixels, int32_t pitch, int32_t width, int32_t height, uint32_t colour),                    \
      (pixels, pitch, width, height, colour))                                                                \
    X(VecAlphaBlendBlit, void,                                                                               \
      (uint32_t * pixels, int32_t pitch, const uint32_t* source, int32_t sourcePitch, int32_t width,         \
       int32_t height, uint32_t opacity),                                                                    \
      (pixels, pitch, source, sourcePitch, width, height, opacity))                                          \
    X(VecAlphaBlendMask, void,                                                                               \
      (uint32_t * pixels, int32_t pitch, const uint8_t* coverage, int32_t coveragePitch, int32_t width,      \
       int32_t height, uint32_t colour),                                                                     \
      (pixels, pitch, coverage, coveragePitch, width, height, colour))                                       \
    X(VecMixPixelRows, void,                                                                                 \
      (uint32_t * out, const uint32_t* top, const uint32_t* bottom, int32_t count, uint32_t topWeight,       \
       uint32_t bottomWeight),                                                                               \
      (out, top, bottom, count, topWeight, bottomWeight))                                                    \
    X(VecMixPixelPairs, void,                                                                                \
      (uint32_t * out, const uint32_t* line, const int32_t* columns, const uint32_t* weights,                \
       int32_t count),                                                                                       \
      (out, line, columns, weights, count))                                                                  \
    X(VecScaleAlphaCopy, void, (uint32_t * pixels, const uint32_t* source, int32_t count, uint32_t opacity), \
      (pixels, source, count, opacity))

#define YVEC_PIXEL_BLEND_DECLARE(name, R, params, args)                                                      \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)

YVEC_PIXEL_BLEND_KERNELS(YVEC_PIXEL_BLEND_DECLARE, YVEC_PIXEL_BLEND_DECLARE)

#undef YVEC_PIXEL_BLEND_DECLARE
