#pragma once
#include "kernels/YBiquad.h"
#include "kernels/YKernelDispatch.h"

// The IIR kernels: biquad sections, a one-pole, the merging of two sections
// into one fourth-order section, the block matrices with which the AVX2 and
// AVX-512 builds advance a section four samples per step, and the cascades
// that run a chain of sections over a block of floats. All filter arithmetic
// is in double precision. The block forms and every one-sample section step
// clamp their outputs (and so the fed-back state) to +-100000; the SSE2 pair
// steps, the fourth-order direct form and the one-pole do not, so builds may
// differ beyond rounding only where a clamp acts.
// Threads: the thread that processes the filter, normally the audio thread.
// A section list serves one thread at a time; each channel has its own states.
// Only the merged section's first use allocates; nothing waits on a lock.

// Kernels in pointer order, in the list form of YKernelDispatch.h.
#define YVEC_IIR_KERNELS(X, C)                                                                               \
    /* one section over doubles; in and out must differ */                                                   \
    X(VecBiquadStageEntry, void,                                                                             \
      (YBiquad * section, YBiquadState * state, const double* in, double* out, int count),                   \
      (section, state, in, out, count))                                                                      \
    /* one section over floats; out may be in */                                                             \
    X(VecBiquadStage, void,                                                                                  \
      (YBiquad * section, YBiquadState * state, const float* in, float* out, int count),                     \
      (section, state, in, out, count))                                                                      \
    /* one section whose feedback passes through a soft saturation blended by amount (0 none, 1 full); */    \
    /* the output carries the unsaturated value; returns count. One sample at a time, so no AVX-512 */       \
    /* build: its scalar code only ran slower, and the AVX2 build serves that level */                       \
    C(VecBiquadFloat, int,                                                                                   \
      (YBiquad * section, YBiquadState * state, const float* in, float* out, int count, double amount),      \
      (section, state, in, out, count, amount), Sse2::VecBiquadFloat, Avx2::VecBiquadFloat,                  \
      Avx2::VecBiquadFloat)                                                                                  \
    /* y[n] = gain x[n] + feedback y[n-1] from y[-1] = state; returns the last output */                     \
    X(VecOnePoleStage, double,                                                                               \
      (float* out, const float* in, int count, double gain, double feedback, double state),                  \
      (out, in, count, gain, feedback, state))                                                               \
    /* a merged section over doubles in place */                                                             \
    X(VecFourthOrderSection, void,                                                                           \
      (YFourthOrderSection * merged, YFourthOrderState * state, double* data, int count),                    \
      (merged, state, data, count))                                                                          \
    /* merged = first x second; marks merged dirty */                                                        \
    X(VecMergeBiquads, void, (YFourthOrderSection * merged, const YBiquad* first, const YBiquad* second),    \
      (merged, first, second))                                                                               \
    /* builds the matrix and clears dirty; no AVX-512 build, its AVX2 build serves that level */             \
    C(VecBiquadBlockMatrix, void, (YBiquad * section), (section), Sse2::VecBiquadBlockMatrix,                \
      Avx2::VecBiquadBlockMatrix, Avx2::VecBiquadBlockMatrix)                                                \
    X(VecFourthOrderBlockMatrix, void, (YFourthOrderSection * merged), (merged))                             \
    /* section i runs with state i; out may be in; merging needs allowMerge and the first */                 \
    /* section's mergeAllowed, and then changes how each pair's two states hold the history */               \
    X(VecIIRCascade, void,                                                                                   \
      (YBiquad * sections, YBiquadState * states, int sectionCount, const float* in, float* out, int count,  \
       bool allowMerge),                                                                                     \
      (sections, states, sectionCount, in, out, count, allowMerge))                                          \
    /* the same over pointer lists, so that one chain can take sections of several filters */                \
    X(VecIIRCascadeMulti, void,                                                                              \
      (YBiquad* const* sections, YBiquadState* const* states, int sectionCount, const float* in, float* out, \
       int count, bool allowMerge),                                                                          \
      (sections, states, sectionCount, in, out, count, allowMerge))                                          \
    /* two channels through one chain of sections in one pass, never merged, each as by */                   \
    /* VecIIRCascadeMulti but for the order of the double sums; leftStates[i] and rightStates[i] */          \
    /* are section i's; each output may be its own channel's input */                                        \
    X(VecIIRCascadeMultiStereo, void,                                                                        \
      (YBiquad* const* sections, YBiquadState* const* leftStates, YBiquadState* const* rightStates,          \
       int sectionCount, const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,         \
       int count),                                                                                           \
      (sections, leftStates, rightStates, sectionCount, leftIn, rightIn, leftOut, rightOut, count))          \
    /* up to kParallelChains chains of up to kParallelSections sections side by side on one stereo */        \
    /* input, each channel of each chain as by VecIIRCascadeMultiStereo within double rounding (a */         \
    /* section takes the output history of the one before it as its input history, as a cascade's */         \
    /* records hold it); every */                                                                            \
    /* chain reads its states before any is written, so chains may share a leading section and its */        \
    /* states. Outputs may not be the input. False, with no state written, where the build has no */         \
    /* parallel form (SSE2), the chains exceed it, a coefficient or memory is not finite or a value */       \
    /* passes the clamp limit (the clamped one-chain forms then serve the block) */                          \
    X(VecIIRCascadeParallelStereo, bool,                                                                     \
      (const YBiquadStereoChain* chains, int chainCount, const float* leftIn, const float* rightIn,          \
       int count),                                                                                           \
      (chains, chainCount, leftIn, rightIn, count))

// The limits of VecIIRCascadeParallelStereo.
constexpr int kParallelChains = 4;
constexpr int kParallelSections = 12;

#define YVEC_IIR_DECLARE(name, R, params, args)                                                              \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)
#define YVEC_IIR_DECLARE_CHOICE(name, R, params, args, ...) YKERNEL_DECLARE(name, R, params)

YVEC_IIR_KERNELS(YVEC_IIR_DECLARE, YVEC_IIR_DECLARE_CHOICE)

#undef YVEC_IIR_DECLARE
#undef YVEC_IIR_DECLARE_CHOICE

namespace YKernels::Sse2 {
void VecBiquadBlockMatrix(YBiquad* section);
int VecBiquadFloat(YBiquad* section, YBiquadState* state, const float* in, float* out, int count,
                   double amount);
} // namespace YKernels::Sse2
namespace YKernels::Avx2 {
void VecBiquadBlockMatrix(YBiquad* section);
int VecBiquadFloat(YBiquad* section, YBiquadState* state, const float* in, float* out, int count,
                   double amount);
} // namespace YKernels::Avx2
