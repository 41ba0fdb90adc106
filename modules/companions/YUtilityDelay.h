#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "dsp/YDelayLine.h"
#include "modules/companions/YSampleGuard.h"
#include "parameters/YParameterKinds.h"

class YUtilitySetup;

// The utility's Delay section: a delay of whole samples plus a time, per
// channel, or (with "Report as latency") no delay and that length reported
// as latency. The lines never grow on the audio thread: a block that wants
// more than their storage keeps the storage's length and leaves the wish
// for the UI thread.
// Threads: made on the UI thread; Prepare on the set-up path, Reserve with
// the processing lock held; Plan and Process on the audio thread, where they
// never allocate, wait or throw. Plan and Process are inline: every block
// passes them.
class YUtilityDelay {
public:
    // The longest delay in samples the module performs (Samples at its
    // maximum plus 10 s at 1 MHz is far below it).
    static constexpr int32_t kMaximumDelay = 1 << 26;

    YUtilityDelay();

    // The section's parameters; a change of any of them changes the latency owner reports.
    void Create(YUtilitySetup& setup);
    // Lines for channels with room for the delay asked for, or the one a block wished for.
    void Prepare(int32_t channels, double sampleRate);
    // The length a block wished for when the lines are too short for it, else 0.
    int32_t MissingRoom() const noexcept;
    // The lines made (one per channel).
    int32_t ChannelCount() const noexcept { return int32_t(delays.size()); }
    void Reserve(int32_t length);

    // The delay in samples the section asks for (may be 0 or less).
    int32_t Requested(double sampleRate) const noexcept;
    // The block's delay on count lines: 0 when the section delays nothing.
    // tooShort is set when the lines had no room for the whole length.
    int32_t Plan(int32_t count, double sampleRate, bool& tooShort) noexcept {
        tooShort = false;
        if (!delayEnabled.IsOn() || delayReportLatency.IsOn()) return 0;
        int32_t delay = Requested(sampleRate);
        if (delay < 1) return delay;
        const int32_t room = delays[0].GetReservedLength();
        if (delay > room) {
            wantedDelay.store(delay, std::memory_order_relaxed);
            tooShort = true;
            delay = room;
        }
        for (int32_t c = 0; c < count; ++c) delays[size_t(c)].SetLength(delay);
        return delay;
    }
    // count channels in place through their lines (non-finite samples as 0).
    void Process(float* const* channels, int32_t count, int32_t n) noexcept {
        for (int32_t c = 0; c < count; ++c) {
            ZeroNonFinite(channels[c], n);
            delays[size_t(c)].ProcessInPlace(channels[c], n);
        }
    }
    // The latency reported, and the samples the delay rings for.
    int32_t Latency(double sampleRate) const noexcept;
    int64_t TailLength() const noexcept;

    YSectionParameter& Enabled() noexcept { return delayEnabled; }
    YIntValueParameter& Samples() noexcept { return delaySamples; }
    YTimeParameter& Time() noexcept { return delayTime; }
    YBoolParameter& ReportLatency() noexcept { return delayReportLatency; }

private:
    YSectionParameter delayEnabled;
    YIntValueParameter delaySamples;
    YTimeParameter delayTime;
    YBoolParameter delayReportLatency;

    std::vector<YDelayLine> delays;
    // The delay a block wanted but had no room for; Reserve makes the room.
    std::atomic<int32_t> wantedDelay{0};
};
