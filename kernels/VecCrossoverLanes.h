#pragma once
#include "kernels/YKernelDispatch.h"

#include <cstdint>

// The analog crossover's band filters of a stereo pair run side by side in
// lanes, with each band's input gain and panorama applied on the way out.
// Lane 2b is band b's left channel, lane 2b + 1 its right; every lane runs
// every stage, a band with fewer sections than the longest starting with
// pass-through stages (b0 = 1, the rest 0), which give their input exactly.
// The memories stay in this layout from block to block, so a block reads no
// per-section records; their owner moves them to and from its records when
// another path takes over (YAnalogCrossover::LoadLanes, StoreLanes).
// Threads: the owner's audio thread; the kernels allocate, lock and throw
// nothing.
struct alignas(64) YCrossoverLanes {
    static constexpr int kLanes = 8;
    static constexpr int kStages = 12;

    // Stage k of every lane: y = b0 x + b1 x1 + b2 x2 + A1 y1 + A2 y2.
    double b0[kStages][kLanes];
    double b1[kStages][kLanes];
    double b2[kStages][kLanes];
    double A1[kStages][kLanes];
    double A2[kStages][kLanes];
    // Each stage's output history; stage k's input history is stage k - 1's,
    // stage 0's is the input's.
    double y1[kStages][kLanes];
    double y2[kStages][kLanes];
    double x1[kLanes];
    double x2[kLanes];
    int32_t stageCount = 0;
    int32_t laneCount = 0;
};

// A block's band input gains and panoramas, lane by lane: sample i of lane j
// takes the gain float(gain[j] + float(i) * gainStep[j]) and, when panned,
// q = pan[j] + i * panStep[j] (the band's panorama p on its left lane, -p on
// its right) mixes the lane with its pair's other lane: the lane keeps
// 1 - max(q, 0) of itself and takes max(-q, 0) of the other, so that L + R
// stays. Idle lanes hold 0.
struct YBandLaneRamps {
    float gain[YCrossoverLanes::kLanes];
    float gainStep[YCrossoverLanes::kLanes];
    double pan[YCrossoverLanes::kLanes];
    double panStep[YCrossoverLanes::kLanes];
    bool panned;
};

// VecCrossoverLanesRun(lanes, ramps, left, right, outs, count): count
// samples of the pair through every lane into outs[lane] (null skipped; an
// output may not be an input). False, with no memory written, where the
// build has no lane form (SSE2), the layout exceeds the limits or a value
// passes the clamp limit of the cascades (non-finite input included): the
// records' one-band forms then serve the block.
#define YVEC_CROSSOVER_LANES_KERNELS(X)                                                                      \
    X(VecCrossoverLanesRun, bool,                                                                            \
      (YCrossoverLanes * lanes, const YBandLaneRamps* ramps, const float* left, const float* right,          \
       float* const* outs, int count),                                                                       \
      (lanes, ramps, left, right, outs, count))

#define YVEC_CROSSOVER_LANES_DECLARE(name, R, params, args)                                                  \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)

YVEC_CROSSOVER_LANES_KERNELS(YVEC_CROSSOVER_LANES_DECLARE)

#undef YVEC_CROSSOVER_LANES_DECLARE
