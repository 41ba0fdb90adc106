#pragma once
#include <cstdint>

class YEnvelope;

// One dynamics processor of a static transfer curve.
// The ratio that stands for an unbounded one (a flat line above the threshold).
constexpr double kInfiniteRatio = 1.7e308;

struct YGainCurveProcessor {
    // Linear level (> 0) at which the processor acts.
    double threshold = 1;
    // Ratio; 20 (within 1e-10) stands for infinity unless twentyIsUnbounded
    // is cleared; negative values invert the slope.
    double ratio = 1;
    // Carried to the curve points of this processor as their smoothing amounts (0..1).
    double knee = 0;
    // Input range in dB over which the ratio acts; 96 is unlimited.
    double range = 96;
    // True: the ratio divides the slope above the threshold; false: it
    // multiplies the slope below it (expansion).
    bool compressor = true;
    // Clear for owners whose ratios reach past 20 and mark an unbounded
    // ratio themselves (kInfiniteRatio): 20 is then a 20:1 slope.
    bool twentyIsUnbounded = true;
};

// Builds the static transfer curve of a compressor into envelope (which the
// caller passes empty): straight lines in dB from a floor of -140 dB to
// topDb (with extend continued to +64 dB), written as points in linear units
// and advanced, so that evaluators rebuild. Returns the smallest threshold,
// 1.7e308 without processors. Values that would give infinities are held:
// a threshold at or below 0 counts as the floor, one that is not finite is
// left out, a ratio is at least 0.01 in size, knees are held to 0..1.
// Threads: the caller's (UI or set-up); the envelope's lock, when it has
// one, is the caller's to hold.
double BuildGainCurveFromDb(const YGainCurveProcessor* processors, int32_t count, YEnvelope& envelope,
                            double topDb, bool extend);
