/*
 * Derives an analysis frame from the sample rate and passes it, with fixed detection settings, to
 * the pitch tracker it owns.
 */
#include "plugin/core/YMeterPitch.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dsp/YPitchDetector.h"

// Defined here because the unique_ptr needs the complete YPitchTracker type to delete it.
YMeterPitch::YMeterPitch() = default;
YMeterPitch::~YMeterPitch() = default;

int32_t YMeterPitch::FrameSize(double rate) noexcept {
    if (!(rate >= 1.0) || !std::isfinite(rate)) return 0;
    const double n = std::rint(0.08533333333333333 * std::min(rate, 1e7));
    if (n < 3) return int32_t(n);
    int32_t p = 1;
    while (p < n) p <<= 1;
    // A rate of 32000 gives n = 2731 between 2048 and 4096; 2048 is nearer and wins. A tie goes to
    // the larger power.
    return (double(p) - n > n - double(p / 2)) ? p / 2 : p;
}

void YMeterPitch::Setup(double sampleRate) {
    if (!tracker) return;
    YPitchDetector& detector = tracker->detector;
    if (std::fabs(detector.averagingTime - 0.001) >= 1e-10) detector.averagingTime = 0.001;
    tracker->overlap = 0.8;
    detector.stabilization = 0.75;
    detector.minFrequency = 20.0;
    if (sampleRate < 1.0) return;
    frameSize = FrameSize(sampleRate);
    tracker->frameSize = frameSize;
    tracker->Setup(sampleRate);
    tracker->Reset();
}

void YMeterPitch::SetTracker(std::unique_ptr<YPitchTracker> newTracker) noexcept {
    tracker = std::move(newTracker);
}
