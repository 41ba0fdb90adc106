#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The processing configuration of a plug-in: what the host gives (sample
// rate, channel count, largest block), what set-up derives from it for the
// block road (processing rate and channels, routed channels, stride, buses,
// block and sub-block lengths, the position scale of the oversampling), the
// stored channel mode, the switches that decide how events reach the
// processing, and the state flags.
// Threads: the plain members are written on the UI thread by the host
// interface and the state store before set-up, and by set-up with the
// processing and ramp locks held exclusively; the audio thread reads them
// under the processing lock, except the published block layout, which the
// block entry reads before it holds the lock. UpdateActivity rewrites the
// sub-block lengths on the audio thread. The atomic members may be read and
// written on any thread.
struct YProcessingConfiguration {
    // The bus layout as the block entry reads it without the processing lock.
    struct BlockLayout {
        // The routed channels that the stride holds.
        int32_t routed, stride, inputBuses, outputBuses;

        // Zeroes n samples of every routed output channel (null: none).
        void ZeroOutputs(float* const* outputs, int32_t n) const noexcept {
            if (!outputs) return;
            for (int32_t bus = 0; bus < outputBuses; ++bus)
                for (int32_t c = 0; c < routed; ++c)
                    if (float* channel = outputs[bus * stride + c])
                        std::memset(channel, 0, sizeof(float) * size_t(n));
        }
    };

    // The bits of processingFlags.
    struct ProcessingFlags {
        // Host values apply at once (no block ran since set-up).
        static constexpr uint8_t kApplyAtOnce = 0x02;
        // The host's transport started playing and no block was processed
        // since: control values that glide take their new values at once,
        // as a fresh instance's do, so that what ran before the start
        // leaves no trace after it.
        static constexpr uint8_t kTransportStarted = 0x04;
    };
    // The bits of stateFlags.
    struct StateFlags {
        static constexpr uint8_t kRenderingOffline = 0x01;
        static constexpr uint8_t kWokenUp = 0x02;
        static constexpr uint8_t kOutputSilence = 0x04;
    };

    // The host rates a plug-in accepts, in Hz: far beyond any real rate
    // either way, and low enough that counts of seconds at the host rate fit
    // an int32 and the rates derived from it (oversampled, a child's) stay
    // finite.
    static constexpr double kMinimumSampleRate = 1.0;
    static constexpr double kMaximumSampleRate = 1e7;
    // False for NaN.
    static bool IsAcceptedSampleRate(double rate) noexcept {
        return rate >= kMinimumSampleRate && rate <= kMaximumSampleRate;
    }
    // A count of samples worked out in double (a time times a rate) as the
    // int32 that the counters hold: truncated as a cast would, but clamped
    // into range first, NaN giving 0, so that no rate overflows it.
    static int32_t ToSampleCount(double samples) noexcept {
        if (std::isnan(samples)) return 0;
        return int32_t(std::clamp(samples, double(std::numeric_limits<int32_t>::min()),
                                  double(std::numeric_limits<int32_t>::max())));
    }

    YProcessingConfiguration() = default;
    YProcessingConfiguration(const YProcessingConfiguration&) = delete;
    YProcessingConfiguration& operator=(const YProcessingConfiguration&) = delete;

    // The routed channels of a bus that fit its stride: what the block road
    // runs over.
    int32_t RoutedChannels() const noexcept { return std::min(routedChannelCount, channelStride); }
    bool IsRenderingOffline() const noexcept {
        return (stateFlags.load() & StateFlags::kRenderingOffline) != 0;
    }
    void SetRenderingOffline(bool on) noexcept;
    // Stores the routed channels, stride and bus counts for ReadBlockLayout
    // (set-up, UI thread).
    void PublishBlockLayout() noexcept;
    BlockLayout ReadBlockLayout() const noexcept {
        const uint64_t w = blockLayout.load(std::memory_order_acquire);
        const int32_t stride = int32_t((w >> 16) & 0xffff);
        return {std::min(int32_t(w & 0xffff), stride), stride, int32_t((w >> 32) & 0xffff), int32_t(w >> 48)};
    }

    // From the host (or the parent).
    double sampleRate = 0;
    // max(host inputs, host outputs), at least the minimum channel count.
    int32_t channelCount = 2;
    int32_t minimumChannelCount = 1;
    int32_t hostMaxBlockSize = 1024;
    // The stored channel mode; takes effect at the next set-up.
    int32_t channelMode = 0;

    // Derived by set-up.
    // The oversampling factor times the sample rate.
    double processingSampleRate = 0;
    // The channels the plug-in's own processing works on.
    int32_t processingChannelCount = 1;
    // The channels of each bus that the block road handles.
    int32_t routedChannelCount = 2;
    // Channel slots per bus in the channel pointer arrays.
    int32_t channelStride = 2;
    int32_t inputBusCount = 1;
    int32_t reservedCount = 1;
    int32_t outputBusCount = 1;
    // The largest block the processing gets; the sub-block lengths that
    // UpdateActivity chooses from it.
    int32_t internalMaxBlockSize = 1024;
    int32_t maxSubBlockLength = 1024;
    int32_t fineSubBlockLength = 256;
    // Every host ramp steps at the fine length, not only those of fine-step
    // parameters: while modulators are switched on, whether they run or wait
    // for a reader of the meters they move.
    bool fineRamps = false;
    // Samples between the points of the control grid (the modulator block
    // size, whatever the host's blocks), chosen by UpdateActivity; values
    // that control-rate work moves glide over this many samples.
    int32_t controlGridLength = 256;
    // Host offsets become processing positions as offset x multiplier +
    // offset (oversampling). Atomic: the host's events are scheduled on the
    // audio thread without the processing lock while set-up may change them.
    std::atomic<int32_t> positionMultiplier{1};
    std::atomic<int32_t> positionOffset{0};

    // Settings of how events reach the processing.
    std::atomic<bool> midiThru{false};
    std::atomic<bool> sampleAccurateEvents{true};

    std::atomic<uint8_t> processingFlags{ProcessingFlags::kApplyAtOnce};
    std::atomic<uint8_t> stateFlags{0};

private:
    // Routed channels, stride, input and output buses, 16 bits each.
    std::atomic<uint64_t> blockLayout{0};
};

// The first of pointers[0 .. slot - 1] that equals source, or -1. The block
// road keeps a channel that a host passes twice (a side-chain that is the
// main input) one channel in every copy it makes, so that modules still see
// equal pointers: the side-chain's absence. Audio thread; channel lists are
// a few dozen entries.
inline int32_t FindEarlierChannel(const float* const* pointers, int32_t slot, const float* source) noexcept {
    for (int32_t i = 0; i < slot; ++i)
        if (pointers[i] == source) return i;
    return -1;
}
