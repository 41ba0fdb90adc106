#include "dsp/kernels/ScrambleBytes.h"

// The process-wide pointer of the byte scrambler, starting at its dispatcher:
// AVX2 at level 8, the baseline at every other level, AVX-512 included.
YKERNEL_DEFINE_CHOICE(ScrambleBytes, int64_t, (uint8_t * buffer, int32_t length, uint8_t& key),
                      (buffer, length, key), &YKernels::Sse2::ScrambleBytes, &YKernels::Avx2::ScrambleBytes,
                      &YKernels::Sse2::ScrambleBytes)
