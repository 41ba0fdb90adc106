#pragma once
#include <cstdint>

class YAudioSampleBuffer;
class YSignalGenerator;

// A signal generator's operations on loaded audio files: its custom sample
// from a sample buffer and the pitch analysis of its harmonics sample. They
// work on copies and lock the generator only to hand the results over, so a
// render on the audio thread never waits for an analysis.
// Threads: the UI thread.
class YGeneratorSample {
public:
    static constexpr int32_t kTableSize = 8192;

    // sample's first channel, resampled in place to 8192 frames and scaled
    // down to a peak of 1 when louder, becomes generator's custom sample.
    // Throws "The specified sample is empty." for no frames and then
    // changes nothing. The caller commits and renders.
    static void LoadCustomSample(YSignalGenerator& generator, YAudioSampleBuffer& sample);
    // Finds the pitch of sample's first channel at the generator's sample
    // position, averages periods at that pitch into one of 8192 points
    // (also into period, for the panel's graph) and analyses its harmonics
    // into the generator's sample magnitudes and phases; the outcome is in
    // the generator's sample-available flag and analyzer status.
    static void AnalyzeSample(YSignalGenerator& generator, const YAudioSampleBuffer& sample,
                              YAudioSampleBuffer& period);

    // The first n samples of buffer (which holds max(n, 8192) floats) become
    // 8192 points by linear interpolation, in place.
    static void StretchPeriodLinear(float* buffer, int32_t n);
    // 8192 points of destination from the cyclic period of n >= 1 samples
    // at source, read every step samples with a Catmull-Rom cubic.
    static void ResamplePeriodCubic(const float* source, int32_t n, float* destination, double step);
};
