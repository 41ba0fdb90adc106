#pragma once
#include <cstdint>
#include <memory>

class YPitchTracker;

// The pitch tracker of meters that offer to detect their seconds per pixel:
// its frame for the rate and its set-up. The owner hands the tracker in.
// Threads: the UI thread.
class YMeterPitch {
public:
    YMeterPitch();
    YMeterPitch(const YMeterPitch&) = delete;
    YMeterPitch& operator=(const YMeterPitch&) = delete;
    ~YMeterPitch();

    // The tracker frame for a rate: the power of two nearest to 0.0853 s of
    // samples.
    static int32_t FrameSize(double sampleRate) noexcept;
    // The tracker's detection settings and, for a rate of 1 Hz or more, its
    // frame, set-up and reset; nothing without a tracker.
    void Setup(double sampleRate);
    int32_t GetFrameSize() const noexcept { return frameSize; }

    void SetTracker(std::unique_ptr<YPitchTracker> newTracker) noexcept;
    YPitchTracker* GetTracker() const noexcept { return tracker.get(); }

private:
    std::unique_ptr<YPitchTracker> tracker;
    int32_t frameSize = 0;
};
