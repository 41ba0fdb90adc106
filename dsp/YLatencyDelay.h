#pragma once
#include <cstdint>

#include "dsp/YSampleBuffer.h"

// A plain whole-sample delay of the plug-in's latency compensation (dry path,
// pass-through channels, audition). Unlike YDelayLine a new length keeps no
// content: the owner clears the line after every SetLength.
// A new line passes its input through until SetLength is called.
// Threads: SetLength and Clear on the set-up path (the owner's processing lock
// held); Process and Write on the audio thread, where they never allocate.
class YLatencyDelay {
public:
    YLatencyDelay() = default;
    YLatencyDelay(const YLatencyDelay&) = delete;
    YLatencyDelay& operator=(const YLatencyDelay&) = delete;

    // False when samples equals the current length; otherwise the ring is
    // sized to max(1, samples) (its memory may shrink), the position returns
    // to 0 and the held samples are undefined until Clear.
    bool SetLength(int32_t samples);
    int32_t GetLength() const noexcept { return length; }
    int32_t GetRequestedLength() const noexcept { return requestedLength; }
    void Clear() noexcept;

    // Audio thread: n samples through the delay; input and output may be the
    // same buffer.
    void Process(const float* input, float* output, int32_t n) noexcept;
    // Audio thread: feeds n samples without reading, so the line stays
    // aligned with the signal while its output is not needed.
    void Write(const float* input, int32_t n) noexcept;

private:
    YSampleBuffer buffer;
    int32_t length = 0;
    int32_t requestedLength = 0;
    int32_t position = 0;
};
