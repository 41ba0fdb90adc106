/*
 * Tests pitch detection at two levels. The first tests feed generated tones through YPitchTracker,
 * which cuts the signal into overlapping frames and passes them to its detector. The later ones
 * drive YPitchDetector directly, filling its spectrum by hand so that the acceptance delay, the
 * smoothing and the harmonic median can be checked with exact numbers. In both cases Setup has to
 * follow the changes to frame size, overlap and averaging time, because the hop and bin layout
 * derive from them.
 */
#include "dsp/YPitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace YPitchDetectorTestsDetail {

constexpr double kRate = 48000.0;

enum class Wave { kSine, kSaw };

std::vector<float> Tone(Wave wave, double hertz, int32_t length, double amplitude = 0.5) {
    std::vector<float> x(static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        // Keeps only the fraction of the cycle. The saw needs it, as 2 * phase - 1 runs from -1 to
        // 1 only for phases between 0 and 1.
        const double phase = std::fmod(hertz * i / kRate, 1.0);
        x[std::size_t(i)] =
            float(amplitude * (wave == Wave::kSine ? std::sin(2 * M_PI * phase) : 2 * phase - 1));
    }
    return x;
}

// The last block may be shorter: 24000 samples give 46 blocks of 512 and one of 448.
void Feed(YPitchTracker& tracker, const std::vector<float>& x, int32_t block = 512) {
    for (std::size_t at = 0; at < x.size(); at += std::size_t(block))
        tracker.Process(x.data() + at, int32_t(std::min<std::size_t>(std::size_t(block), x.size() - at)));
}

void Configure(YPitchTracker& tracker, int32_t mode, double maxFrequency = 1000.0) {
    tracker.frameSize = 2048;
    tracker.overlap = 0.5;
    tracker.detector.mode = mode;
    tracker.detector.threshold = 0.001;
    tracker.detector.maxFrequency = maxFrequency;
    // Must come last, so that it sees the values set above. A test that changes the overlap later
    // has to call it again.
    tracker.Setup(kRate);
}

} // namespace YPitchDetectorTestsDetail

TEST(YPitchDetectorTests, FindsThePitchOfSineAndSawTones) {
    using namespace YPitchDetectorTestsDetail;
    struct Case {
        Wave wave;
        double hertz;
        int32_t mode;
        double maxFrequency;
    };
    for (const Case& c : {Case{Wave::kSine, 220.0, 0, 1000}, Case{Wave::kSaw, 110.0, 0, 1000},
                          Case{Wave::kSine, 440.0, 1, 1000}, Case{Wave::kSaw, 196.0, 1, 1000},
                          Case{Wave::kSaw, 330.0, 0, 6000}, Case{Wave::kSine, 700.0, 2, 1000}}) {
        YPitchTracker tracker;
        Configure(tracker, c.mode, c.maxFrequency);
        Feed(tracker, Tone(c.wave, c.hertz, 24000));
        // One percent is much finer than the bin spacing of 48000 / 2048, about 23.4 Hz, so the
        // bin centre alone would not be good enough for the low tones.
        EXPECT_NEAR(tracker.detector.pitch, c.hertz, 0.01 * c.hertz)
            << (c.wave == Wave::kSine ? "sine " : "saw ") << c.hertz << " mode " << c.mode;
    }
}

TEST(YPitchDetectorTests, SilenceAndQuietFramesHoldThePitch) {
    using namespace YPitchDetectorTestsDetail;
    YPitchTracker tracker;
    Configure(tracker, 0);
    Feed(tracker, std::vector<float>(8192, 0.0f));
    // -1 means that no pitch has been accepted yet.
    EXPECT_EQ(tracker.detector.pitch, -1.0);
    Feed(tracker, Tone(Wave::kSine, 300.0, 16000));
    EXPECT_NEAR(tracker.detector.pitch, 300.0, 3.0);
    // Once the frames holding the end of the tone have passed, silence
    // changes nothing.
    Feed(tracker, std::vector<float>(4096, 0.0f));
    // Read only after 4096 samples of silence. Frames that straddle the end of the tone can still
    // move the pitch, which is why the tolerance below is wider than before.
    const double held = tracker.detector.pitch;
    EXPECT_NEAR(held, 300.0, 6.0);
    Feed(tracker, std::vector<float>(8192, 0.0f));
    EXPECT_EQ(tracker.detector.pitch, held);
    // Below the threshold nothing changes, not even the candidate.
    const double candidate = tracker.detector.candidate;
    // An amplitude of 1e-5 lies far below the threshold of 0.001 set in Configure, although the
    // tone itself is in range.
    Feed(tracker, Tone(Wave::kSine, 500.0, 16000, 1e-5));
    EXPECT_EQ(tracker.detector.pitch, held);
    EXPECT_EQ(tracker.detector.candidate, candidate);
}

TEST(YPitchDetectorTests, OutOfRangeTonesAreNeverAccepted) {
    using namespace YPitchDetectorTestsDetail;
    YPitchTracker tracker;
    // The loudest bin inside the search range lies within a few bins of
    // each tone, where the phase-vocoder frequency (unambiguous for +-4 bins
    // at this overlap) shows the tone's own frequency.
    tracker.detector.minFrequency = 200.0;
    Configure(tracker, YPitchDetector::kLoudestFrequency, 600.0);
    tracker.overlap = 0.875;
    // Configure already ran Setup with an overlap of 0.5, so the new overlap needs a second call
    // to take effect.
    tracker.Setup(kRate);
    Feed(tracker, Tone(Wave::kSine, 650.0, 16000));
    Feed(tracker, Tone(Wave::kSine, 180.0, 16000));
    // One tone lies above the range of 200 to 600 Hz and one below it, so a single accepted frame
    // from either would replace the -1.
    EXPECT_EQ(tracker.detector.pitch, -1.0);
}

TEST(YPitchDetectorTests, AStableCandidateIsAcceptedAfterTheAveragingHops) {
    using namespace YPitchDetectorTestsDetail;
    YPitchDetector d;
    // At overlap 0.5 a frame of 2048 advances by 1024 samples, so this time is exactly three hops.
    d.averagingTime = 3 * 1024 / kRate; // three hops of 1024
    d.Setup(0.5, kRate, 2048);
    ASSERT_EQ(d.averagingHops, 3);
    d.mode = YPitchDetector::kLoudestFrequency;
    // A negative threshold keeps the level check from rejecting frames, since no audio is analysed
    // here.
    d.threshold = -1.0;
    // Puts every bin at its centre frequency, so the expected pitch is simply the bin index times
    // binWidth.
    for (std::size_t k = 0; k < d.binFrequencies.size(); ++k) d.binFrequencies[k] = double(k) * d.binWidth;
    d.magnitudes[10] = 100.0f;
    d.maxMagnitude = 100.0f;
    std::vector<double> pitches;
    for (int32_t frame = 0; frame < 8; ++frame) {
        d.UpdatePitch();
        pitches.push_back(d.pitch);
    }
    const double f = 10 * d.binWidth;
    // The first frame only registers the candidate and the three after it count down, so the pitch
    // appears on the fourth call.
    EXPECT_EQ(pitches, (std::vector<double>{-1, -1, -1, f, f, f, f, f}));
    // A jump restarts the countdown and the pitch waits for the new tone.
    d.magnitudes[10] = 0.0f;
    d.magnitudes[30] = 100.0f;
    for (int32_t frame = 0; frame < 3; ++frame) {
        d.UpdatePitch();
        EXPECT_EQ(d.pitch, f) << frame;
    }
    d.UpdatePitch();
    EXPECT_EQ(d.pitch, 30 * d.binWidth);
}

TEST(YPitchDetectorTests, SmoothingLimitsTheStepOnALogScale) {
    using namespace YPitchDetectorTestsDetail;
    YPitchDetector d;
    d.Setup(0.5, kRate, 2048);
    d.smoothing = true;
    d.maxLogChange = 0.01;
    d.pitch = 100.0;
    d.binFrequencies[20] = 200.0;
    int32_t updates = 0;
    // The limit of 100 ends the loop if the pitch stops moving.
    while (d.pitch < 199.9999 && updates < 100) {
        d.AcceptPitch(20);
        ++updates;
    }
    // The step limit applies to the base-10 logarithm. Going from 100 to 200 Hz is log10(2) =
    // 0.30103, so 30 steps of 0.01 reach about 199.53 and the 31st covers the rest without
    // overshooting.
    EXPECT_EQ(updates, 31);
    EXPECT_DOUBLE_EQ(d.pitch, 200.0);
}

TEST(YPitchDetectorTests, HarmonicMedianUsesOnlyNearbyStrongHarmonics) {
    using namespace YPitchDetectorTestsDetail;
    YPitchDetector d;
    d.Setup(0.5, kRate, 4096);
    d.harmonicCount = 8;
    const int32_t c = 20;
    const double f0 = 100.0;
    d.binFrequencies[c] = f0;
    d.magnitudes[c] = 10.0f;
    // Harmonics 2..5 slightly high, 6 far off (ignored), 7 too weak (ignored).
    for (int32_t i = 2; i <= 9; ++i) {
        // A bin near harmonic i votes with its frequency divided by i, so bin 40 at 204 Hz counts
        // as 102. The sixth harmonic votes 150, too far from the candidate's 100.
        d.binFrequencies[std::size_t(i * c)] = i * (i <= 5 ? 102.0 : (i == 6 ? 150.0 : 101.0));
        // The seventh harmonic has a twentieth of the candidate's magnitude of 10, the others half
        // of it.
        d.magnitudes[i * c] = i == 7 ? 0.5f : 5.0f;
    }
    d.AcceptPitch(c);
    // Values: 100, 102 x4, 101 x2 (8 and 9); the median of seven is 102.
    EXPECT_DOUBLE_EQ(d.pitch, 102.0);
    // The median corrects the frequency but does not move the accepted bin away from the
    // candidate.
    EXPECT_EQ(d.acceptedBin, c);
}
