#include "kernels/ScrambleBytes.h"

// The process-wide pointer of the byte scrambler, starting at its dispatcher:
// AVX2 at level 8, the baseline at every other level, AVX-512 included.
YSCRAMBLE_BYTES_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
