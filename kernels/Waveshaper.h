#pragma once
#include "kernels/YKernelDispatch.h"

#include <cstdint>

// The waveshaper kernels: the block functions behind every saturation stage.
// A kernel maps a block of samples through one of the shape families 0 to 6
// (types 7 and 8 are types 1 and 6 with folding) in one of four block
// variants (Plain, Fold, Threshold, ThresholdFold) or in the antialiased
// per-sample form, and blends the result with the dry sample and an
// even-harmonics term. Each build has a getter that picks the kernel for a
// set of flags; callers reach the builds through the GetWaveshaperKernel
// pointer, whose first call picks the build of this processor.
// Threads: the audio thread, usually; kernels read only their own copy of
// the record and touch only their buffers and the given channel state, so
// channels and waveshapers may run in parallel. They allocate nothing, take
// no lock and never throw.

// The leading fields of the waveshaper, read by every kernel (which copies
// them at entry) and written only while no kernel of that waveshaper runs.
struct WaveshaperKernelState {
    float mix;           // wet amount: 0 gives the input, 1 the shaped signal
    float threshold;     // T: magnitudes below pass linearly; 1e-8 or less: none
    float analog;        // k: weight of the even-harmonics term
    int32_t shapeType;   // not read by the kernels
    uint8_t antialiased; // not read by the kernels
    uint8_t normalized;  // not read by the kernels
    float peak;          // the curve at 1 - T; not read by the kernels
    float outputGain;    // G: gain on every shaped magnitude
    float ceiling;       // L: magnitude from |x| = 1 on (Plain, Threshold)
    float inputScale;    // A: scale of the magnitude inside the curve
    float outputScale;   // B: scale of the curve's value
    float foldScale;     // R: scale of the excess over T before folding
};

// One channel's running state of the antialiased kernels; zero-filled by
// the owner when it sets up its channels, ignored by the block kernels.
struct WaveshaperChannelState {
    double previousArgument; // the previous sample's scaled input u
    double previousIntegral; // the antiderivative at u
    double previousValue;    // the averaged unit shape last produced
};

// Input and output may be the very same buffer, else they must not overlap;
// a count of 0 or less touches nothing.
using WaveshaperBlockFunction = void (*)(const WaveshaperKernelState* state, WaveshaperChannelState* channel,
                                         const float* input, float* output, int32_t count);

// The moving values of a ramped block: sample i takes the wet amount
// float(mix + i * mixStep), the even-harmonics weight float(even + i *
// evenStep) and the input gain float(gain + i * gainStep); afterwards each
// value has moved on by count steps, and lastMix and lastEven hold the
// floats of the last sample.
struct WaveshaperRamp {
    double mix, mixStep, even, evenStep, gain, gainStep;
    float lastMix, lastEven;
};

// The block function's computation along a ramp, each sample with its own
// values, on input[i] times the sample's gain (made finite: NaN 0,
// infinities 1 with their sign). The antialiased forms give the bits of
// one-sample calls of their block function; the others take the vector
// curves for every sample, within 1e-6 of those calls.
using WaveshaperRampFunction = void (*)(const WaveshaperKernelState* state, WaveshaperChannelState* channel,
                                        const float* input, float* output, int32_t count,
                                        WaveshaperRamp* ramp);

using WaveshaperParams = WaveshaperKernelState;
using WaveshaperAAState = WaveshaperChannelState;
using WaveshaperKernel = WaveshaperBlockFunction;

// (antialiased, threshold, fold, type) -> kernel, or null for a type outside
// 0 to 8. Types 7 and 8 get the kernels of 1 and 6; with antialiased set the
// other two flags do not matter.
using WaveshaperGetterSignature = WaveshaperBlockFunction(bool antialiased, bool withThreshold, bool withFold,
                                                          int32_t shapeType);

// The process-wide getter; starts at SelectWaveshaperGetter.
extern YKernels::YKernelPointer<WaveshaperGetterSignature> GetWaveshaperKernel;

// Picks the getter of this processor's build, stores it in
// GetWaveshaperKernel and answers through it.
WaveshaperBlockFunction SelectWaveshaperGetter(bool antialiased, bool withThreshold, bool withFold,
                                               int32_t shapeType);

// The same for the per-sample form of each kernel: (flags, type) -> the
// ramp function of the kernel GetWaveshaperKernel gives, or null.
using WaveshaperRampGetterSignature = WaveshaperRampFunction(bool antialiased, bool withThreshold,
                                                             bool withFold, int32_t shapeType);
extern YKernels::YKernelPointer<WaveshaperRampGetterSignature> GetWaveshaperRampKernel;
WaveshaperRampFunction SelectWaveshaperRampGetter(bool antialiased, bool withThreshold, bool withFold,
                                                  int32_t shapeType);

// The 35 kernels of every build as X(name, family, variant).
#define YWAVESHAPER_KERNELS(X)                                                                               \
    X(WaveshapeType0Antialiased, 0, Antialiased)                                                             \
    X(WaveshapeType0Plain, 0, Plain)                                                                         \
    X(WaveshapeType0Fold, 0, Fold)                                                                           \
    X(WaveshapeType0Threshold, 0, Threshold)                                                                 \
    X(WaveshapeType0ThresholdFold, 0, ThresholdFold)                                                         \
    X(WaveshapeType1Antialiased, 1, Antialiased)                                                             \
    X(WaveshapeType1Plain, 1, Plain)                                                                         \
    X(WaveshapeType1Fold, 1, Fold)                                                                           \
    X(WaveshapeType1Threshold, 1, Threshold)                                                                 \
    X(WaveshapeType1ThresholdFold, 1, ThresholdFold)                                                         \
    X(WaveshapeType2Antialiased, 2, Antialiased)                                                             \
    X(WaveshapeType2Plain, 2, Plain)                                                                         \
    X(WaveshapeType2Fold, 2, Fold)                                                                           \
    X(WaveshapeType2Threshold, 2, Threshold)                                                                 \
    X(WaveshapeType2ThresholdFold, 2, ThresholdFold)                                                         \
    X(WaveshapeType3Antialiased, 3, Antialiased)                                                             \
    X(WaveshapeType3Plain, 3, Plain)                                                                         \
    X(WaveshapeType3Fold, 3, Fold)                                                                           \
    X(WaveshapeType3Threshold, 3, Threshold)                                                                 \
    X(WaveshapeType3ThresholdFold, 3, ThresholdFold)                                                         \
    X(WaveshapeType4Antialiased, 4, Antialiased)                                                             \
    X(WaveshapeType4Plain, 4, Plain)                                                                         \
    X(WaveshapeType4Fold, 4, Fold)                                                                           \
    X(WaveshapeType4Threshold, 4, Threshold)                                                                 \
    X(WaveshapeType4ThresholdFold, 4, ThresholdFold)                                                         \
    X(WaveshapeType5Antialiased, 5, Antialiased)                                                             \
    X(WaveshapeType5Plain, 5, Plain)                                                                         \
    X(WaveshapeType5Fold, 5, Fold)                                                                           \
    X(WaveshapeType5Threshold, 5, Threshold)                                                                 \
    X(WaveshapeType5ThresholdFold, 5, ThresholdFold)                                                         \
    X(WaveshapeType6Antialiased, 6, Antialiased)                                                             \
    X(WaveshapeType6Plain, 6, Plain)                                                                         \
    X(WaveshapeType6Fold, 6, Fold)                                                                           \
    X(WaveshapeType6Threshold, 6, Threshold)                                                                 \
    X(WaveshapeType6ThresholdFold, 6, ThresholdFold)

#define YWAVESHAPER_DECLARE(name, family, variant)                                                           \
    YKERNEL_DECLARE_BUILDS(name, void,                                                                       \
                           (const WaveshaperKernelState* state, WaveshaperChannelState* channel,             \
                            const float* input, float* output, int32_t count))
YWAVESHAPER_KERNELS(YWAVESHAPER_DECLARE)
#undef YWAVESHAPER_DECLARE
// Each kernel's per-sample form, name##Ramped.
#define YWAVESHAPER_DECLARE_RAMPED(name, family, variant)                                                    \
    YKERNEL_DECLARE_BUILDS(name##Ramped, void,                                                               \
                           (const WaveshaperKernelState* state, WaveshaperChannelState* channel,             \
                            const float* input, float* output, int32_t count, WaveshaperRamp* ramp))
YWAVESHAPER_KERNELS(YWAVESHAPER_DECLARE_RAMPED)
#undef YWAVESHAPER_DECLARE_RAMPED

// Each build's getter (the AVX-512 one hands out the AVX2 build's
// antialiased kernels of types 0 and 3).
YKERNEL_DECLARE_BUILDS(GetWaveshaperKernel, WaveshaperBlockFunction,
                       (bool antialiased, bool withThreshold, bool withFold, int32_t shapeType))
YKERNEL_DECLARE_BUILDS(GetWaveshaperRampKernel, WaveshaperRampFunction,
                       (bool antialiased, bool withThreshold, bool withFold, int32_t shapeType))
