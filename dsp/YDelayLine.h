#pragma once
#include <cstdint>

#include "dsp/YSampleBuffer.h"

// Delay line with a whole-sample length that can change while it runs; a
// change stretches or squeezes the held signal linearly, like a tape whose
// speed changes, so a running delay never jumps.
// A new line passes its input through until SetLength is called.
// Threads: SetLength and Clear on the set-up path (the owner's processing lock
// held); Process on the audio thread, where it never allocates.
class YDelayLine {
public:
    YDelayLine() = default;
    YDelayLine(const YDelayLine&) = delete;
    YDelayLine& operator=(const YDelayLine&) = delete;
    YDelayLine(YDelayLine&&) noexcept = default;
    YDelayLine& operator=(YDelayLine&&) noexcept = default;
    virtual ~YDelayLine() = default;

    // A length of 0 or below bypasses the line (its length becomes 1). False
    // when the length stays as it was; the request is kept either way. The
    // held samples are resampled to the new length, never cleared; only
    // delays above 1249999 samples give memory back.
    bool SetLength(int32_t samples);
    // Makes room for lengths up to samples without changing the length, so
    // that SetLength up to it never allocates; a reserved line keeps its
    // memory when it shrinks. Set-up path only.
    void Reserve(int32_t samples);
    // The longest length SetLength reaches without allocating.
    int32_t GetReservedLength() const noexcept;
    // Zeroes the held samples.
    void Clear() noexcept;

    // Audio thread: output[i] is the input of length samples earlier; the
    // same buffer for both runs in place. Bypassed, the input is copied.
    void Process(const float* input, float* output, int32_t count) noexcept;
    void ProcessInPlace(float* block, int32_t count) noexcept;

    int32_t GetLength() const noexcept { return length; }
    int32_t GetRequestedLength() const noexcept { return requestedLength; }
    bool IsBypassed() const noexcept { return requestedLength <= 0 || length < 1; }

private:
    // Rotates the ring so that it runs from oldest to newest from index 0.
    void Linearize() noexcept;

    YSampleBuffer buffer;
    int32_t length = 0;
    int32_t requestedLength = 0;
    int32_t position = 0;
    bool keepMemory = false;
};

// Resizes the first `from` values of p in place to `to` values by linear
// interpolation; p[0] and the last value stay at the two ends. p holds at
// least max(from, to) values.
void StretchFloatArrayLinear(float* p, int32_t from, int32_t to) noexcept;
