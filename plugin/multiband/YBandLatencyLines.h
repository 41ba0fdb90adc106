#pragma once
#include <cstdint>
#include <vector>

#include "dsp/YDelayLine.h"

// The delay lines that line a multiband module's bands up when their
// latencies differ: per band and channel an alignment line, which delays a
// band's input by what it lacks of the slowest band, and a dry line, which
// delays the band's dry signal by the band's own latency for the dry/wet mix.
// Threads: Reserve on the set-up path (it allocates); the rest on the audio
// thread, where nothing allocates: lengths stay within the reserved room.
class YBandLatencyLines {
public:
    // Room for bands bands of lines channels each, every line longest
    // samples long at most and set to 0; nothing in use.
    void Reserve(int32_t bands, int32_t lines, int32_t longest);
    // The bands the lines were reserved for.
    int32_t BandCount() const noexcept { return int32_t(alignment.size()); }
    // The lengths for the latencies of the first n bands: alignment when two
    // or more differ, dry lines (with dryWet) when any band has latency.
    void Follow(const int32_t* latency, int32_t n, bool dryWet) noexcept;
    // Silences every line.
    void Clear() noexcept;

    bool AlignmentInUse() const noexcept { return alignmentInUse; }
    bool DryInUse() const noexcept { return dryInUse; }
    // The delay lengths of band's alignment and dry lines (0 when none).
    int32_t AlignmentDelay(int32_t band) const noexcept;
    int32_t DryDelay(int32_t band) const noexcept;
    // Delays band's inputs (buses x channels, stride apart) in place.
    void Align(int32_t band, float* const* inputs, int32_t buses, int32_t channels, int32_t stride,
               int32_t n) noexcept;
    // Channel k's dry line of band while dry lines are in use; null otherwise.
    YDelayLine* DryLine(int32_t band, size_t k) noexcept;

private:
    // Per band, one line per input bus and channel.
    std::vector<std::vector<YDelayLine>> alignment;
    std::vector<std::vector<YDelayLine>> dry;
    bool alignmentInUse = false;
    bool dryInUse = false;
    static constexpr int32_t kMaxBands = 6;
    int32_t applied[kMaxBands] = {};
};
