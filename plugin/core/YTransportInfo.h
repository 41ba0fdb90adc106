#pragma once
#include <cmath>
#include <cstdint>

// The host's transport as a plug-in sees it; -1 marks a value the host did
// not give. A position before the song's start is negative: kPositionGiven
// tells it from one not given (a host's latency pre-roll and count-in give
// such positions, and so does the latency compensation near 0). The host
// interface fills one before every block; the plug-in keeps its own, which
// modules read.
// Threads: a plain record; its owner says who writes it.
struct YTransportInfo {
    static constexpr uint8_t kPlaying = 0x01;
    static constexpr uint8_t kJumped = 0x02;
    static constexpr uint8_t kStateChanged = 0x04;
    static constexpr uint8_t kPositionGiven = 0x08;

    double tempo = -1;
    // Quarter notes since the start of the song.
    double position = -1;
    double barStart = -1;
    int64_t samplePosition = -1;
    int32_t numerator = 4;
    int32_t denominator = 4;
    double cycleStart = -1;
    double cycleEnd = -1;
    uint8_t flags = 0;

    // Back to "not given" before a host interface reads the host's figures;
    // the flags keep all but playing, jumped, state changed and the given
    // position.
    void ForgetHostFigures() noexcept {
        tempo = position = barStart = cycleStart = cycleEnd = -1;
        samplePosition = -1;
        numerator = denominator = 4;
        flags = uint8_t(flags & ~(kPlaying | kJumped | kStateChanged | kPositionGiven));
    }
    // A host interface's position of the host: given even when negative.
    void SetHostPosition(double quarterNotes) noexcept {
        position = quarterNotes;
        flags |= kPositionGiven;
    }
    // Whether position holds a position: one not below 0, or one given.
    bool HasPosition() const noexcept {
        return std::isfinite(position) && (position >= 0 || (flags & kPositionGiven));
    }
};
