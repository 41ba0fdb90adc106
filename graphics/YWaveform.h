#pragma once
#include <cstdint>

// The channels of a sample buffer as the waveform painter reads them: one
// array of 32-bit real samples per channel and the length of each.
struct YSampleChannels {
    const float* const* channels = nullptr;
    int32_t length = 0;
    int32_t channelCount = 0;
};

// The value transform of the waveform painter.
enum class YWaveformScale : int32_t { Linear = 0, Absolute = 1, Squared = 2, Decibel80 = 3, Decibel120 = 4 };

// The line style of YBitmap::DrawGraphLine: the colour and the alpha that
// every drawn pixel reaches at least.
struct YGraphLineStyle {
    uint32_t colour = 0;
    uint8_t alphaFloor = 240;
};
