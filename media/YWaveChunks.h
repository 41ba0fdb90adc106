#pragma once
#include <cstdint>
#include <vector>

#include "core/YBuffer.h"

// The chunks of a WAV file other than "fmt " and "data", kept with the
// samples loaded from it: samplers read loop points ("smpl") and key ranges
// ("inst") from here, and private chunks travel along unread.
// Threads: as the sample buffer that owns it.
struct YWaveChunks {
    // Each: the 4-byte id as stored, the 32-bit length (rounded up to even,
    // little-endian), then that many data bytes.
    std::vector<YBuffer> chunks;
    bool instPresent = false;
    bool smplPresent = false;
    bool loopPresent = false;
    // Unshifted note, fine tune, gain, low note, high note, low and high velocity.
    uint8_t inst[7] = {};
    // Nine little-endian words: manufacturer, product, sample period, MIDI
    // unity note, pitch fraction, SMPTE format and offset, loop count,
    // sampler data size.
    uint8_t smplHeader[36] = {};
    // Six little-endian words: cue point id, type, start, end, fraction, play count.
    uint8_t firstLoop[24] = {};

    // Forgets every chunk and the three flags.
    void Clear() noexcept;
};
