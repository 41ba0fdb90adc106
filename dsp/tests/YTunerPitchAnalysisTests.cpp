/*
 * Feeds synthetic harmonic tones to a single-pitch tracker and to a multi-string analyzer and
 * reads back notes, detections and deviations. Both take audio through the same frame processor
 * interface, so one Feed helper serves them in blocks of up to 512 samples. Deviations are in
 * semitones, hence the factors of the form 2^(d / 12). Changed settings are followed by
 * ApplySettings, or by UpdateFrequencyFactors when the pitch standard moves during a run. Note
 * naming and peak search are also tested alone, without audio.
 */
#include "dsp/YTunerPitchAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace YTunerPitchAnalysisTestsDetail {

// A string: harmonics 1 .. count of f at levels 1/h.
struct Tone {
    double f;
    int32_t harmonics = 6;
    double amplitude = 0.2;
    // Running sample index, kept between Fill calls. Successive blocks and Feed calls continue the
    // phase; restarting at 0 would put a jump at each join and smear the spectrum.
    int64_t at = 0;
    void Fill(std::vector<float>& block, double rate) {
        for (float& x : block) {
            double v = 0.0;
            for (int32_t h = 1; h <= harmonics; h++)
                v += amplitude / h * std::sin(2.0 * std::numbers::pi * f * h * double(at) / rate);
            x = float(v);
            at++;
        }
    }
};

// Takes the tone by reference so that its position advances with the samples fed. The last block
// is cut to the exact count: 48000 samples are 93 blocks of 512 and one of 384.
void Feed(YFrameProcessor& processor, Tone& tone, double rate, int64_t samples) {
    std::vector<float> block(512);
    for (int64_t done = 0; done < samples;) {
        const int32_t n = int32_t(std::min<int64_t>(512, samples - done));
        block.resize(size_t(n));
        tone.Fill(block, rate);
        processor.Process(block.data(), n);
        done += n;
    }
}

} // namespace YTunerPitchAnalysisTestsDetail

using namespace YTunerPitchAnalysisTestsDetail;

TEST(YTunerPitchAnalysisTests, FrameSizesFollowTheRate) {
    struct Case {
        double rate;
        int32_t accurate, coarse, strings;
    };
    // Frame length doubles with the rate, which keeps its duration: 4096 samples at 48 kHz and
    // 8192 at 96 kHz both last about 85 ms.
    for (const Case& c : {Case{44100, 4096, 16384, 16384}, Case{48000, 4096, 16384, 16384},
                          Case{96000, 8192, 32768, 32768}}) {
        YTunerPitchTracker tracker;
        tracker.SetSampleRate(c.rate);
        EXPECT_EQ(tracker.frameSize, c.accurate) << c.rate;
        tracker.Settings->HighAccuracy = false;
        tracker.ApplySettings();
        EXPECT_EQ(tracker.frameSize, c.coarse) << c.rate;
        EXPECT_EQ(tracker.detector.frameSize, c.coarse) << c.rate;
        YPolyTunerAnalyzer analyzer;
        analyzer.SetSampleRate(c.rate);
        EXPECT_EQ(analyzer.frameSize, c.strings) << c.rate;
    }
    YTunerPitchTracker tracker;
    // A rate too low to analyse gives a frame size of 0 rather than a tiny frame.
    tracker.SetSampleRate(0.5);
    EXPECT_EQ(tracker.frameSize, 0);
}

TEST(YTunerPitchAnalysisTests, FindSpectrumPeaks) {
    struct Case {
        std::vector<float> x;
        std::vector<int32_t> peaks;
        std::vector<int32_t> valleys;
    };
    // Peak i lies between valleys i and i + 1, and the last valley is the length n. In the fourth
    // case peaks 2 and 6 are parted by the minimum at 4, and 9 closes the list. On a flat floor
    // the first index counts, so the fifth case also gives 4. A plateau (5, 5) or a top with a
    // single bin after it is no peak, which leaves only n.
    for (const Case& c : std::vector<Case>{{{0, 1, 5, 1, 0}, {2}, {1, 5}},
                                           {{0, 1, 5, 5, 1, 0}, {}, {6}},
                                           {{0, 1, 5, 1}, {}, {4}},
                                           {{0, 1, 5, 1, 0, 1, 6, 2, 1}, {2, 6}, {1, 4, 9}},
                                           {{0, 1, 5, 1, 0, 0, 0, 1, 6, 2, 1}, {2, 8}, {1, 4, 11}}}) {
        std::vector<int32_t> peaks(c.x.size() + 1), valleys(c.x.size() + 2);
        const int32_t n = int32_t(c.x.size());
        const int32_t count = FindSpectrumPeaks(c.x.data(), n, peaks.data(), valleys.data(), 1000);
        peaks.resize(size_t(count));
        EXPECT_EQ(peaks, c.peaks) << n;
        valleys.resize(c.valleys.size());
        EXPECT_EQ(valleys, c.valleys) << n;
    }
    const float x[] = {0, 1, 5, 1, 0, 1, 6, 2, 1};
    int32_t one[1];
    // The data has two peaks but the limit is 1, so the search must stop at the one slot
    // available. The valley array may be null.
    EXPECT_EQ(FindSpectrumPeaks(x, 9, one, nullptr, 1), 1);
}

TEST(YTunerPitchAnalysisTests, CurrentNoteNamesAndDeviations) {
    struct Case {
        double base, f;
        const char* text;
        double deviation;
    };
    // 452.9 Hz is 12 * log2(452.9 / 440) = 0.5003 semitones above A4, just past halfway, so the
    // name moves to A#4 and the deviation turns to about -0.5. At 446.4 Hz the distance is 0.25
    // and the name stays.
    for (const Case& c :
         {Case{440, 440.0, "A4", 0.0}, Case{440, 446.4, "A4", 0.25}, Case{440, 452.9, "A#4", -0.5},
          Case{432, 432.0, "A4", 0.0}, Case{440, 261.63, "C4", 0.0}, Case{440, 8.2, "C-1", 0.05},
          Case{440, 12543.85, "G9", 0.0}}) {
        YTunerPitchTracker tracker;
        tracker.Settings->BaseFrequency = c.base;
        // The pitch is written straight into the detector, so naming is tested without any audio.
        tracker.detector.pitch = c.f;
        double frequency = 0, deviation = 9;
        YString text;
        ASSERT_TRUE(tracker.GetCurrentNote(frequency, deviation, text)) << c.f;
        EXPECT_EQ(frequency, c.f);
        EXPECT_EQ(text.ToUtf8(), c.text) << c.f;
        EXPECT_NEAR(deviation, c.deviation, 0.01) << c.f;
    }
    YTunerPitchTracker tracker;
    double frequency = 1, deviation = 7;
    YString text = YString::Static("kept");
    // Without a pitch the call reports false and must leave deviation and text as the caller set
    // them.
    EXPECT_FALSE(tracker.GetCurrentNote(frequency, deviation, text));
    EXPECT_EQ(deviation, 7.0);
    EXPECT_EQ(text.ToUtf8(), "kept");
}

// The real tracker on a synthetic string: the note and its tuning.
TEST(YTunerPitchAnalysisTests, TrackerFindsTheNoteOfAToneAtEachRate) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        YTunerPitchTracker tracker;
        tracker.SetSampleRate(rate);
        // 20 cents above A3, about 222.56 Hz.
        Tone tone{220.0 * std::exp2(0.2 / 12.0)};
        Feed(tracker, tone, rate, int64_t(rate * 1.5));
        double frequency = 0, deviation = 0;
        YString text;
        ASSERT_TRUE(tracker.GetCurrentNote(frequency, deviation, text)) << rate;
        EXPECT_EQ(text.ToUtf8(), "A3") << rate;
        EXPECT_NEAR(deviation, 0.2, 0.05) << rate;
        EXPECT_TRUE(tracker.TryProcess(nullptr, 0));
    }
}

TEST(YTunerPitchAnalysisTests, HarmonicA2StringIsDetectedAtEachRate) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        YPolyTunerAnalyzer analyzer;
        analyzer.SetSampleRate(rate);
        // 5 cents sharp.
        Tone tone{110.0 * std::exp2(0.05 / 12.0)};
        Feed(analyzer, tone, rate, int64_t(rate * 1.2));
        EXPECT_TRUE(analyzer.IsDetected(2)) << rate;
        EXPECT_NEAR(analyzer.GetShownDeviation(2), 0.05, 0.03) << rate;
        // The tone's harmonics reach 660 Hz; none of them may light another string.
        for (int32_t s : {0, 1, 3, 4, 5, 6, 7}) EXPECT_FALSE(analyzer.IsDetected(s)) << rate << " " << s;
        // Silence: the loudest peak is below the floor.
        tone.amplitude = 0.0;
        // Half a second is longer than one frame (16384 samples at 44.1 kHz are about 0.37 s), so
        // the last frames hold nothing but silence.
        Feed(analyzer, tone, rate, int64_t(rate * 0.5));
        EXPECT_FALSE(analyzer.IsDetected(2)) << rate;
    }
}

// Two strings on one note: the first claims the peaks, the second finds
// them again only in its second pass, so both show.
TEST(YTunerPitchAnalysisTests, TwoStringsShareAPeak) {
    YPolyTunerAnalyzer analyzer;
    // A note of -1 switches a string off, and its target frequency then reads -1. Note 45 is A2,
    // 110 Hz.
    for (int32_t& note : analyzer.Settings->Note) note = -1;
    analyzer.Settings->Note[0] = 45;
    analyzer.Settings->Note[1] = 45;
    analyzer.ApplySettings();
    analyzer.SetSampleRate(48000);
    Tone tone{110.0};
    Feed(analyzer, tone, 48000, 48000);
    EXPECT_TRUE(analyzer.IsDetected(0));
    EXPECT_TRUE(analyzer.IsDetected(1));
    EXPECT_EQ(analyzer.GetShownDeviation(0), analyzer.GetShownDeviation(1));
    EXPECT_EQ(analyzer.GetTargetFrequency(2), -1.0);
}

// A jump above 0.1 semitone shows only once the next frame agrees.
TEST(YTunerPitchAnalysisTests, DeviationJumpIsHeldOneFrame) {
    YPolyTunerAnalyzer analyzer;
    analyzer.SetSampleRate(48000);
    const int32_t n = analyzer.frameSize, hop = n - analyzer.overlapSamples;
    Tone tone{110.0};
    // The first frame needs n samples and each further one a hop, so the feed ends exactly on a
    // frame boundary. Each later hop then completes exactly one frame.
    Feed(analyzer, tone, 48000, n + 12 * hop);
    ASSERT_TRUE(analyzer.IsDetected(2));
    EXPECT_NEAR(analyzer.GetShownDeviation(2), 0.0, 0.02);
    // The pitch standard moves the target 0.3 semitone up: the string now reads flat.
    analyzer.Settings->BaseFrequency = 440.0 * std::exp2(0.3 / 12.0);
    analyzer.UpdateFrequencyFactors();
    // The target of string 2 is now about 111.92 Hz while the tone stays at 110. This first frame
    // already measures -0.3, but the old value stays on show until the second one confirms it.
    Feed(analyzer, tone, 48000, hop);
    EXPECT_NEAR(analyzer.GetShownDeviation(2), 0.0, 0.02);
    Feed(analyzer, tone, 48000, hop);
    EXPECT_NEAR(analyzer.GetShownDeviation(2), -0.3, 0.02);
}

// Stored settings outside the analysis' design are held to it.
TEST(YTunerPitchAnalysisTests, HarmonicCountOutsideTwoToEightIsClamped) {
    for (int32_t count : {-5, 0, 1, 9, 1000}) {
        YPolyTunerAnalyzer analyzer;
        analyzer.Settings->HarmonicCount = count;
        analyzer.ApplySettings();
        analyzer.SetSampleRate(48000);
        // Eight harmonics, so a count held to the upper limit of 8 still finds a partial for each.
        Tone tone{110.0, 8};
        Feed(analyzer, tone, 48000, 48000);
        EXPECT_TRUE(analyzer.IsDetected(2)) << count;
    }
}
