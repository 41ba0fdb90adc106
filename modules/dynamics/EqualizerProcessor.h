#pragma once
#include <atomic>
#include <cstdint>

// The engine's integrated equaliser. It holds no bands yet, so it never
// runs; it carries the engine's dry/wet factor and its update-pending flag.
// Threads: set up on the UI thread; the audio thread reads the factor.
class EqualizerProcessor {
public:
    // Band states the last rebuild made.
    int32_t GetBandStateCount() const noexcept { return 0; }

    // The "Dry/Wet" value the processing update last copied.
    double dryWet = 1.0;
    std::atomic<bool> updatePending{false};
};
