#pragma once
#include <cstdint>

class YStream;

// The stored form of a generator's custom sample: a one-channel FLAC stream
// at 48000 Hz. The audio files library, which comes later in the library
// order, implements it and installs it with SetCustomSampleCodec; without
// one, generators store the custom sample as raw floats and a FLAC custom
// sample fails to load.
struct YCustomSampleCodec {
    // Writes frames samples as one FLAC stream; throws YException.
    void (*write)(const float* samples, int32_t frames, YStream& out);
    // Decodes the first channel of a FLAC stream, at most maxFrames frames,
    // into samples; returns the frames decoded. Throws YException on
    // damaged data.
    int32_t (*read)(YStream& in, float* samples, int32_t maxFrames);
};

// Process-wide; set once at start-up, before any generator loads or saves.
void SetCustomSampleCodec(const YCustomSampleCodec* codec) noexcept;
const YCustomSampleCodec* GetCustomSampleCodec() noexcept;
