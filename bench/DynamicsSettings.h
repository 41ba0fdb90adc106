#pragma once
#include <cstdint>

#include "modules/dynamics/YZestraComp.h"
#include "testing/YSettledParameter.h"

// Settings of the dynamics module for the benchmarks: a parameter's plain
// value with its ramp settled, a choice by index, and a plain compressor
// (follower 1 and processor 1 only, every gain at 0 dB, no look-ahead).
namespace DynamicsSettings {

using YSettledParameter::Choose;
using YSettledParameter::Set;

inline void Follower(FollowerParameters& f, bool on, double attack, double releaseMin, double release,
                     int32_t mode, double speed) {
    f.section.SetOn(on);
    Set(f.attack, attack);
    Set(f.releaseMin, releaseMin);
    Set(f.release, release);
    Choose(f.releaseMode, mode);
    Set(f.autoSpeed, speed);
    Set(f.peakHold, 0);
    Set(f.rmsLength, 0);
    Set(f.delay, 0);
    Set(f.linkChannels, 1);
    Choose(f.operation, 0);
    Set(f.depth, 1);
}

inline void Processor(ProcessorParameters& p, bool on, double threshold, double ratio, double knee,
                      double range) {
    p.section.SetOn(on);
    Set(p.threshold, threshold);
    Set(p.ratio, ratio);
    Set(p.knee, knee);
    Set(p.range, range);
}

// threshold is the processor's plain value (the square root of the linear
// gain); times in seconds; the release is manual, the knee hard, the range
// 96 dB and the channels linked.
inline void PlainCompressor(YZestraComp& m, double threshold, double ratio, double attack, double release) {
    DynamicsEngineParameters& p = m.Parameters();
    for (YDecibelParameter* g : {&p.gainIn, &p.drive, &p.postGain, &p.tempGain, &p.outputGain, &p.outputGain2,
                                 &p.postSatGain, &p.finalGain, &p.grOffset})
        Set(*g, 0.0);
    Set(p.dryWet, 1);
    Set(p.lookAhead, 0);
    Set(p.maximize, 0);
    Choose(p.shapeMode, 1);
    for (int32_t k = 0; k < 4; ++k) {
        Follower(p.followerParameters[size_t(k)], k == 0, attack, 0, release, 0, 0.1);
        Processor(p.processorParameters[size_t(k)], k == 0, threshold, ratio, 0, 96);
    }
}

} // namespace DynamicsSettings
