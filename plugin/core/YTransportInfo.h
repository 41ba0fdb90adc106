#pragma once
#include <cstdint>

// The host's transport as a plug-in sees it; -1 marks a value the host did
// not give. The host interface fills one before every block; the plug-in
// keeps its own, which modules read.
// Threads: a plain record; its owner says who writes it.
struct YTransportInfo {
    static constexpr uint8_t kPlaying = 0x01;
    static constexpr uint8_t kJumped = 0x02;
    static constexpr uint8_t kStateChanged = 0x04;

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
    // the flags keep all but playing, jumped and state changed.
    void ForgetHostFigures() noexcept {
        tempo = position = barStart = cycleStart = cycleEnd = -1;
        samplePosition = -1;
        numerator = denominator = 4;
        flags = uint8_t(flags & ~(kPlaying | kJumped | kStateChanged));
    }
};
