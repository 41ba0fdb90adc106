/*
 * Holds two sets of delay lines, one to line the bands up and one for their dry signals, and works
 * out how long each line runs. Reserve allocates the lines and resets everything; Follow then
 * turns the bands' latencies into lengths and two in-use flags. Align, DryLine and the delay
 * queries check those flags first, so until Follow switches a set on, signals pass Align untouched
 * and DryLine gives null.
 */
#include "plugin/multiband/YBandLatencyLines.h"

#include <algorithm>

void YBandLatencyLines::Reserve(int32_t bands, int32_t lines, int32_t longest) {
    for (auto* set : {&alignment, &dry}) {
        set->resize(size_t(std::max(bands, int32_t(0))));
        for (auto& band : *set) {
            band.resize(size_t(lines));
            for (auto& line : band) {
                line.Reserve(std::max(longest, int32_t(1)));
                line.SetLength(0);
            }
        }
    }
    // Zeroed together with the lengths, so applied matches the lines and the first latency other
    // than 0 counts as a change in Follow.
    for (int32_t& l : applied) l = 0;
    alignmentInUse = dryInUse = false;
}

void YBandLatencyLines::Follow(const int32_t* latency, int32_t n, bool dryWet) noexcept {
    // Bounds the loops by the caller's count, the bands reserved and the size of applied.
    n = std::min({n, BandCount(), kMaxBands});
    int32_t high = 0, low = 0;
    bool changed = false;
    for (int32_t i = 0; i < n; ++i) {
        high = i == 0 ? latency[i] : std::max(high, latency[i]);
        low = i == 0 ? latency[i] : std::min(low, latency[i]);
        changed = changed || latency[i] != applied[i];
    }
    const bool align = n >= 2 && high != low;
    const bool useDry = dryWet && (high != 0 || low != 0);
    if (!changed && align == alignmentInUse && useDry == dryInUse) return;
    // Latencies of 0, 64 and 256 give alignment lengths of 256, 192 and 0, so each band totals
    // 256; the dry lines take 0, 64 and 256.
    for (int32_t i = 0; i < n; ++i) {
        applied[i] = latency[i];
        // Lengths beyond the room reserved at set-up wait for the next set-up.
        for (auto& line : alignment[size_t(i)])
            line.SetLength(align ? std::min(high - latency[i], line.GetReservedLength()) : 0);
        for (auto& line : dry[size_t(i)])
            line.SetLength(useDry ? std::min(latency[i], line.GetReservedLength()) : 0);
    }
    alignmentInUse = align;
    dryInUse = useDry;
}

void YBandLatencyLines::Clear() noexcept {
    for (auto* set : {&alignment, &dry})
        for (auto& lines : *set)
            for (auto& line : lines) line.Clear();
}

int32_t YBandLatencyLines::AlignmentDelay(int32_t band) const noexcept {
    if (!alignmentInUse || band < 0 || band >= BandCount() || alignment[size_t(band)].empty()) return 0;
    // Follow gives the lines of a band one common length, so the first answers for all.
    const YDelayLine& line = alignment[size_t(band)][0];
    return line.IsBypassed() ? 0 : line.GetLength();
}

int32_t YBandLatencyLines::DryDelay(int32_t band) const noexcept {
    if (!dryInUse || band < 0 || band >= int32_t(dry.size()) || dry[size_t(band)].empty()) return 0;
    const YDelayLine& line = dry[size_t(band)][0];
    return line.IsBypassed() ? 0 : line.GetLength();
}

void YBandLatencyLines::Align(int32_t band, float* const* inputs, int32_t buses, int32_t channels,
                              int32_t stride, int32_t n) noexcept {
    if (!alignmentInUse || band < 0 || band >= BandCount()) return;
    auto& lines = alignment[size_t(band)];
    for (int32_t b = 0; b < buses; ++b)
        for (int32_t c = 0; c < channels; ++c) {
            const size_t k = size_t(b * channels + c);
            if (k < lines.size() && inputs[b * stride + c])
                lines[k].ProcessInPlace(inputs[b * stride + c], n);
        }
}

YDelayLine* YBandLatencyLines::DryLine(int32_t band, size_t k) noexcept {
    if (!dryInUse || band < 0 || band >= int32_t(dry.size()) || k >= dry[size_t(band)].size()) return nullptr;
    // The line stays owned here, and a later Reserve may invalidate the pointer.
    return &dry[size_t(band)][k];
}
