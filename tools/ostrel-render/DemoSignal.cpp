/*
 * Synthesises a stereo test signal sample by sample: decaying drum bursts at a fixed spacing, with
 * peaks from a repeating table, over a steady chord. The position within the current burst drives
 * the envelopes, the time since the start drives the tones, and a small generator supplies the
 * noise.
 */
#include "DemoSignal.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double lengthSeconds = 10.0;
constexpr double burstSpacingSeconds = 0.375;
constexpr double burstDecaySeconds = 0.09;
// Burst peaks in dBFS, cycled: loud and soft in turn, with an accent.
constexpr double burstLevelsDb[] = {-3.0, -20.0, -9.0, -20.0, -1.0, -26.0, -9.0, -14.0};
constexpr double chordLevelDb = -32.0;

double FromDecibels(double db) {
    return std::pow(10.0, db / 20.0);
}

// A fixed-seed generator so the demo is the same on every machine.
struct Noise {
    uint32_t state = 0x2545F491u;
    double Next() {
        // Unsigned arithmetic wraps at 2^32 by definition; the top 24 bits divided by 2^23, less
        // 1, land in [-1, 1).
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

} // namespace

AudioBuffer MakeDemoSignal(int sampleRate) {
    AudioBuffer audio;
    audio.sampleRate = sampleRate;
    const size_t frames = static_cast<size_t>(lengthSeconds * sampleRate);
    audio.channels.assign(2, std::vector<float>(frames));
    const double twoPi = 2.0 * std::numbers::pi;
    // At 48000 Hz this is 18000 frames; it must be at least 1, as it divides below.
    const size_t spacing = static_cast<size_t>(burstSpacingSeconds * sampleRate);
    const double chord = FromDecibels(chordLevelDb);
    Noise noise;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const size_t burst = i / spacing;
        const double sinceBurst = static_cast<double>(i % spacing) / sampleRate;
        // The tone below adds the integral of this envelope to its phase, so its pitch falls from
        // 70 + 40 = 110 Hz towards 70 Hz.
        const double envelope = std::exp(-sinceBurst / burstDecaySeconds);
        const double peak = FromDecibels(burstLevelsDb[burst % std::size(burstLevelsDb)]);
        // A falling low tone with a noise snap: a simple drum.
        const double tone = std::sin(twoPi * (70.0 * t + 40.0 * burstDecaySeconds * (1.0 - envelope)));
        const double snap = noise.Next() * std::exp(-sinceBurst / (burstDecaySeconds * 0.3));
        // The weights add up to 1, so a burst stays within its peak: at most 0.891 for -1 dB, and
        // with the chord's 0.025 still below full scale.
        const double drum = peak * envelope * (0.7 * tone + 0.3 * snap);
        const double pad = chord * (std::sin(twoPi * 220.0 * t) + std::sin(twoPi * 277.2 * t)) * 0.5;
        const double padRight = chord * (std::sin(twoPi * 220.0 * t) + std::sin(twoPi * 329.6 * t)) * 0.5;
        audio.channels[0][i] = static_cast<float>(drum + pad);
        audio.channels[1][i] = static_cast<float>(drum * 0.9 + padRight);
    }
    return audio;
}
