#pragma once
#include <atomic>
#include <cstdint>

#include "dsp/YTransferFollower.h"

class YSaturatorParameters;

// The saturator's compander: a compressor before the shaper whose gain is
// undone after it. Its follower is built from the compander values; a block
// that sees other values asks for a new one and keeps the last meanwhile.
// Threads: Rebuild on the UI thread (set-up, or with the processing lock
// held); CurrentKey, IsBuiltFrom, AskRebuild and Follower on the audio thread.
class YSaturatorCompander {
public:
    // The compander values a follower is built from; off when the module has
    // no compander or the section is off.
    struct Key {
        bool on = false;
        double attack = 0, release = 0, threshold = 0, ratio = 0, output = 0, mix = 0, rate = 0;
        bool operator==(const Key&) const = default;
    };

    // The compander's gain is floored here before it is undone.
    static constexpr float kSmallestGain = 1e-20f;

    static Key CurrentKey(YSaturatorParameters& parameters, bool present, double sampleRate) noexcept;
    // Builds the follower from key (when on) and configures count detectors with it.
    void Rebuild(const Key& key, YTransferChannel* detectors, int32_t count);
    // Configures count detectors with the follower, when one is built.
    void Configure(YTransferChannel* detectors, int32_t count);

    // Whether blocks run the compander: the last build was on.
    bool IsOn() const noexcept { return built.on; }
    bool IsBuiltFrom(const Key& key) const noexcept { return key == built; }
    // A rebuild is wanted; ProcessUpdate takes the request. Any thread.
    void AskRebuild() noexcept { rebuildWanted.store(true, std::memory_order_release); }
    bool TakeRebuildRequest() noexcept { return rebuildWanted.exchange(false, std::memory_order_acq_rel); }
    YTransferFollower& Follower() noexcept { return follower; }

private:
    YTransferFollower follower;
    Key built;
    std::atomic<bool> rebuildWanted{false};
};
