#include "kernels/VecIIR.h"

// The process-wide pointers of the IIR kernels, each starting at its
// dispatcher, with the build choices their list gives.
YVEC_IIR_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)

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
