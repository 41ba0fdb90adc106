#include "dsp/kernels/VecIIR.h"

// The process-wide pointers of the IIR kernels, each starting at its
// dispatcher. VecBiquadBlockMatrix has no AVX-512 build and runs its AVX2
// build at level 9; the others run the standard build choice.
YKERNEL_DEFINE(VecBiquadStageEntry, void,
               (YBiquad * section, YBiquadState* state, const double* in, double* out, int count),
               (section, state, in, out, count))
YKERNEL_DEFINE(VecBiquadStage, void,
               (YBiquad * section, YBiquadState* state, const float* in, float* out, int count),
               (section, state, in, out, count))
YKERNEL_DEFINE(VecBiquadFloat, int,
               (YBiquad * section, YBiquadState* state, const float* in, float* out, int count,
                double amount),
               (section, state, in, out, count, amount))
YKERNEL_DEFINE(VecOnePoleStage, double,
               (float* out, const float* in, int count, double gain, double feedback, double state),
               (out, in, count, gain, feedback, state))
YKERNEL_DEFINE(VecFourthOrderSection, void,
               (YFourthOrderSection * merged, YFourthOrderState* state, double* data, int count),
               (merged, state, data, count))
YKERNEL_DEFINE(VecMergeBiquads, void,
               (YFourthOrderSection * merged, const YBiquad* first, const YBiquad* second),
               (merged, first, second))
YKERNEL_DEFINE_CHOICE(VecBiquadBlockMatrix, void, (YBiquad * section), (section),
                      &YKernels::Sse2::VecBiquadBlockMatrix, &YKernels::Avx2::VecBiquadBlockMatrix,
                      &YKernels::Avx2::VecBiquadBlockMatrix)
YKERNEL_DEFINE(VecFourthOrderBlockMatrix, void, (YFourthOrderSection * merged), (merged))
YKERNEL_DEFINE(VecIIRCascade, void,
               (YBiquad * sections, YBiquadState* states, int sectionCount, const float* in, float* out,
                int count, bool allowMerge),
               (sections, states, sectionCount, in, out, count, allowMerge))
YKERNEL_DEFINE(VecIIRCascadeMulti, void,
               (YBiquad* const* sections, YBiquadState* const* states, int sectionCount, const float* in,
                float* out, int count, bool allowMerge),
               (sections, states, sectionCount, in, out, count, allowMerge))

// Lives with the kernels that call it: every build of the cascades calls it
// directly, and it reaches the matrix and merge kernels through their pointers.
YFourthOrderSection* YBiquad::PrepareBlockState(YBiquad& second, YBiquadState* firstState,
                                                YBiquadState* secondState) {
    if (merged && !dirty && !second.dirty) return merged;
    if (!merged) {
        merged = new YFourthOrderSection{};
        // From now on the two states hold the pair's fourth-order history.
        if (firstState) *firstState = YBiquadState{};
        if (secondState) *secondState = YBiquadState{};
    }
    if (!blockMatrix || dirty) VecBiquadBlockMatrix(this);
    if (!second.blockMatrix || second.dirty) VecBiquadBlockMatrix(&second);
    VecMergeBiquads(merged, this, &second);
    return merged;
}
