/*
 * Drives the analyzer from raw samples to display curves. SetupAnalysis fixes decimation, FFT size
 * and window, ConfigureInput then sizes an input's bands and accumulators to match,
 * FeedInputSamples turns blocks into frames, and ComputeSpectrum reads one source out as 1024
 * display points. The tests check that chain with sines whose levels are known in advance, and
 * follow the cases where it must skip or stay empty: an unconfigured or locked input, a missing
 * source, and accumulators sized for an earlier FFT.
 */
#include "dsp/YSpectrumAnalyzerCore.h"
#include "testing/YAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace YSpectrumAnalyzerCoreTestsDetail {

// All four sources are switched on, so a test that needs one missing turns it off itself.
YAnalyzerInputSettings Settings(double overlap, bool superResolution, bool logAveraging) {
    YAnalyzerInputSettings s;
    s.averageLength = 0.3;
    s.overlap = overlap;
    s.superResolution = superResolution;
    s.logAveraging = logAveraging;
    for (bool& on : s.sources) on = true;
    return s;
}

std::vector<float> Sine(double rate, double frequency, double amplitude, int32_t count) {
    std::vector<float> x(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++)
        x[size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return x;
}

// Reads source 3, the maximum hold. Output writes through a bare pointer, so h must cover every
// bin of the band: half the FFT size.
std::vector<float> Held(const YAnalyzerInput& input, int32_t band, int32_t h) {
    std::vector<float> out(static_cast<size_t>(h));
    input.GetAccumulator(band, 3)->Output(out.data());
    return out;
}

} // namespace YSpectrumAnalyzerCoreTestsDetail

using YSpectrumAnalyzerCoreTestsDetail::Held;
using YSpectrumAnalyzerCoreTestsDetail::Settings;
using YSpectrumAnalyzerCoreTestsDetail::Sine;

TEST(YSpectrumAnalyzerCoreTests, DecimationAndWindowFollowTheRate) {
    struct Case {
        double rate;
        int32_t fftSize;
        double timeResolution;
        int32_t decimation, window;
    };
    // Decimation doubles until the analysed rate is at most 100 kHz: 192000 / 2 = 96000 is enough,
    // while 352800 / 2 = 176400 is not and needs 4. A time resolution of 0 keeps the window at the
    // FFT size, and 1 shortens it to 960 samples, 20 ms at 48 kHz. A rate of 0 or NaN must still
    // leave a positive analysis rate.
    for (const Case& c :
         {Case{44100, 4096, 0, 1, 4096}, Case{100000, 4096, 0, 1, 4096}, Case{100001, 4096, 0, 2, 4096},
          Case{120000, 4096, 0, 2, 4096}, Case{192000, 4096, 0, 2, 4096}, Case{352800, 4096, 0, 4, 4096},
          Case{48000, 2048, 1, 1, 960}, Case{0, 2048, 0, 1, 2048}, Case{std::nan(""), 2048, 0, 1, 2048}}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(c.rate, c.fftSize, 20000, c.timeResolution);
        EXPECT_EQ(core.decimation, c.decimation) << c.rate;
        EXPECT_EQ(core.GetWindowLength(), c.window) << c.rate;
        EXPECT_GT(core.analysisRate, 0) << c.rate;
    }
}

// The moving average keeps the frames of its length, up to 4 MB of spectra
// per band: a long average at a large size averages fewer frames instead of
// taking a hundred megabytes.
TEST(YSpectrumAnalyzerCoreTests, AMovingAverageKeepsAtMostFourMegabytesOfFrames) {
    struct Case {
        int32_t fftSize;
        double averageLength, overlap;
        int32_t frames;
    };
    // At 4096 and 0.75 overlap a frame starts every 1024 samples, so 0.3 s holds 14400 / 1024 = 14
    // frames. Over 60 s the limit takes over: a spectrum of 2048 floats is 8 KB, and 4 MB holds
    // 512 of them. One second at 65536 without overlap is less than a frame, and still keeps one.
    for (const Case& c : {Case{4096, 0.3, 0.75, 14}, Case{4096, 60, 0.75, 512}, Case{65536, 60, 0.9375, 32},
                          Case{65536, 1, 0, 1}, Case{8, 60, 0.9375, 262144}}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(48000, c.fftSize, 20000, 0);
        YAnalyzerInput input;
        YAnalyzerInputSettings s = Settings(c.overlap, false, true);
        s.averageLength = c.averageLength;
        core.ConfigureInput(input, s);
        // The cast relies on source 0 being the moving average. A null pointer stays null through
        // it, so the assertion that follows still catches a missing accumulator.
        auto* average = static_cast<YMovingAverageAccumulator*>(input.GetAccumulator(0, 0));
        ASSERT_NE(average, nullptr);
        EXPECT_EQ(average->GetHistoryCount(), c.frames) << c.fftSize << " " << c.averageLength;
        // The larger of the two bounds applies, because one frame is kept even if a single
        // spectrum exceeds the limit.
        EXPECT_LE(int64_t(average->GetHistoryCount()) * (c.fftSize / 2),
                  std::max<int64_t>(YSpectrumAnalyzerCore::kLongestAverageValues, c.fftSize / 2));
    }
}

TEST(YSpectrumAnalyzerCoreTests, ConfigureSetsFramesAndOverlap) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(44100, 4096, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0.75, false, true));
    EXPECT_EQ(input.overlapSamples, 3072);
    auto* average = static_cast<YMovingAverageAccumulator*>(input.GetAccumulator(0, 0));
    ASSERT_NE(average, nullptr);
    // 0.3 s at 44100 Hz is 13230 samples, or 12.9 steps of 1024; the fraction is dropped.
    EXPECT_EQ(average->GetHistoryCount(), 12);
    // Without super resolution only band 0 gets accumulators.
    EXPECT_EQ(input.GetAccumulator(1, 0), nullptr);
    YAnalyzerInputSettings some = Settings(0.75, true, true);
    some.sources[1] = false;
    // Reconfiguring the same input must both add the four further bands and remove source 1, which
    // the first setup had created.
    core.ConfigureInput(input, some);
    for (int32_t b = 0; b < 5; b++) {
        EXPECT_NE(input.GetAccumulator(b, 0), nullptr) << b;
        EXPECT_EQ(input.GetAccumulator(b, 1), nullptr) << b;
    }
}

TEST(YSpectrumAnalyzerCoreTests, SineAtABinCentreGivesHalfItsAmplitude) {
    YSpectrumAnalyzerCore core;
    core.SetWindowType(0);
    core.SetupAnalysis(48000, 1024, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0, false, false));
    const int32_t k = 37;
    // Bin 37 is 1734.375 Hz, so the block holds exactly 37 periods and the rectangular window
    // leaks nothing into other bins. The 1024 samples fill one frame, and an amplitude of 0.8
    // reads as 0.4.
    const std::vector<float> x = Sine(48000, 48000.0 * k / 1024, 0.8, 1024);
    core.FeedInputSamples(input, x.data(), 1024);
    EXPECT_NEAR(core.GetMagnitudes()[k], 0.4, 1e-4);
    EXPECT_EQ(input.GetFrameCount(), 1u);
}

TEST(YSpectrumAnalyzerCoreTests, DecimationPhaseCarriesAcrossBlocks) {
    // At 192 kHz one sample in two is kept: blocks of odd length must keep the
    // same samples as one long block.
    const std::vector<float> x = Sine(192000, 1000, 0.5, 4 * 8192);
    std::vector<std::vector<float>> results;
    // The odd lengths 1 and 3 end blocks in the middle of a decimation pair, so the phase must
    // carry over. The last entry feeds everything in one call.
    for (int32_t block : {1, 3, 1000, 4096, int32_t(x.size())}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(192000, 2048, 20000, 0);
        YAnalyzerInput input;
        core.ConfigureInput(input, Settings(0.5, false, false));
        for (size_t i = 0; i < x.size(); i += size_t(block))
            core.FeedInputSamples(input, x.data() + i, int32_t(std::min(x.size() - i, size_t(block))));
        results.push_back(Held(input, 0, 1024));
        // 32768 samples decimate to 16384. The first frame takes 2048 and each further one 1024: 1
        // + 14336 / 1024 = 15.
        EXPECT_EQ(input.GetFrameCount(), 15u) << block;
    }
    for (size_t r = 1; r < results.size(); r++)
        for (size_t i = 0; i < 1024; i++)
            ASSERT_NEAR(results[r][i], results[0][i], 1e-6) << r << " bin " << i;
}

TEST(YSpectrumAnalyzerCoreTests, SuperResolutionFillsEachBandAtHalfTheRate) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(48000, 2048, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0.75, true, true));
    // One full frame plus 16 steps of 512 samples gives band 0 its 17 frames.
    const std::vector<float> x = Sine(48000, 300, 0.5, 2048 + 512 * 16);
    core.FeedInputSamples(input, x.data(), int32_t(x.size()));
    // 17 band-0 frames, each adding 256 samples to band 1: 4352 = two frames
    // of band 1 and 256 towards the next.
    EXPECT_EQ(input.GetFrameCount(), 17u);
    // After a frame, band 1 keeps its overlap of 1536 samples. The 4352 - 2048 = 2304 samples past
    // its first frame leave 256 beyond whole steps of 512, so the count is 1792.
    EXPECT_EQ(input.bands[1].fillCount, 1536 + (4352 - 2048 - 512) % 512);
}

TEST(YSpectrumAnalyzerCoreTests, UnconfiguredOrBusyInputsSkipTheBlock) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(48000, 1024, 20000, 0);
    YAnalyzerInput input;
    const std::vector<float> x(512, 0.25f);
    // Nothing has sized the bands yet, so the block is dropped and counted rather than analysed.
    core.FeedInputSamples(input, x.data(), 512);
    EXPECT_FALSE(input.IsConfigured());
    EXPECT_EQ(input.GetSkippedBlocks(), 1u);
    core.ConfigureInput(input, Settings(0, false, true));
    {
        // The feed runs on a second thread so that the lock belongs to someone else. The lock is
        // released only after the join, so a feed that waited for it would hang the test.
        YScopedLock hold(input.GetLock());
        std::thread audio([&] { core.FeedInputSamples(input, x.data(), 512); });
        audio.join();
    }
    EXPECT_EQ(input.GetSkippedBlocks(), 2u);
    // The dropped block left no samples behind. The next one, with the lock free, fills half of
    // the 1024 that a frame needs.
    EXPECT_EQ(input.bands[0].fillCount, 0);
    core.FeedInputSamples(input, x.data(), 512);
    EXPECT_EQ(input.bands[0].fillCount, 512);
}

TEST(YSpectrumAnalyzerCoreTests, HostileSamplesLeaveFiniteSpectraAndRecover) {
    const float inf = std::numeric_limits<float>::infinity();
    // 48 kHz is analysed as it comes and 192 kHz at a decimation of 2, so the bad samples go
    // through both routes.
    for (double rate : {48000.0, 192000.0}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(rate, 1024, 20000, 0);
        YAnalyzerInput input;
        core.ConfigureInput(input, Settings(0.5, true, true));
        std::vector<float> bad(4096);
        // The pattern repeats NaN, infinity, a huge finite value and a denormal, so every frame
        // contains all four.
        for (size_t i = 0; i < bad.size(); i++)
            bad[i] = i % 4 == 0 ? std::nanf("") : i % 4 == 1 ? inf : i % 4 == 2 ? 1e30f : 1e-40f;
        core.FeedInputSamples(input, bad.data(), int32_t(bad.size()));
        // A maximum hold never comes down by itself, so a huge but finite level from the bad block
        // would hide the sine from the last check. The other sources keep what they have and are
        // only checked for finite values.
        input.GetAccumulator(0, 3)->Reset();
        const std::vector<float> x = Sine(rate, 1000, 0.5, 1 << 15);
        core.FeedInputSamples(input, x.data(), int32_t(x.size()));
        for (int32_t b = 0; b < 5; b++)
            for (int32_t s = 0; s < 4; s++) {
                std::vector<float> out(512);
                input.GetAccumulator(b, s)->Output(out.data());
                for (float v : out) ASSERT_TRUE(std::isfinite(v)) << rate << " band " << b << " source " << s;
            }
        const std::vector<float> held = Held(input, 0, 512);
        // The tone should show close to half its amplitude, 0.25. The bound of 0.1, as a logarithm
        // like the held values, leaves room for a frequency between two bins.
        EXPECT_GT(*std::max_element(held.begin(), held.end()), std::log(0.1f)) << rate;
    }
}

TEST(YSpectrumAnalyzerCoreTests, PeakDetectionKeepsOnlyThePeak) {
    YSpectrumAnalyzerCore core;
    core.SetWindowType(2);
    core.SetupAnalysis(48000, 1024, 20000, 0);
    core.peakDetection = 0.5;
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0, false, false));
    // The tone sits on the centre of bin 100, so the Hann window spreads it essentially into bins
    // 99 and 101 alone.
    const std::vector<float> x = Sine(48000, 48000.0 * 100 / 1024, 0.5, 1024);
    core.FeedInputSamples(input, x.data(), 1024);
    const float peak = core.GetMagnitudes()[100];
    // The peak keeps its level; its Hann neighbours (half of it) drop by 60 dB.
    EXPECT_NEAR(peak, 0.25f, 1e-3f);
    EXPECT_NEAR(core.GetMagnitudes()[99], 0.125e-3f, 1e-5f);
    EXPECT_NEAR(core.GetMagnitudes()[101], 0.125e-3f, 1e-5f);
}

TEST(YSpectrumAnalyzerCoreTests, ComputeSpectrumShowsAToneAtItsFrequencyAndNothingForMissingSources) {
    for (bool superResolution : {false, true}) {
        YSpectrumAnalyzerCore core;
        // Super resolution is tried at half the FFT size, so both layouts must place and scale the
        // same tone alike.
        core.SetupAnalysis(48000, superResolution ? 2048 : 4096, 20000, 0);
        YAnalyzerInput input;
        YAnalyzerInputSettings settings = Settings(0.75, superResolution, true);
        settings.sources[2] = false;
        core.ConfigureInput(input, settings);
        const std::vector<float> x = Sine(48000, 8000, 0.5, 48000);
        core.FeedInputSamples(input, x.data(), int32_t(x.size()));
        // The curve can never be negative, so a leftover -1 would reveal a point that was not
        // written.
        std::vector<float> out(1024, -1.0f);
        core.ComputeSpectrum(input, out.data(), 0, 0);
        const auto top = std::max_element(out.begin(), out.end());
        // Display points are not spaced like FFT bins, so the index of the highest point is turned
        // into hertz through the grid of the bin map.
        const float frequency = core.GetBinMap(0).grid.frequencies[int32_t(top - out.begin())];
        // The 60 Hz cover the bin spacing, 23.4 Hz at 2048, and the distance between display
        // points near 8 kHz.
        EXPECT_NEAR(frequency, 8000, 60) << superResolution;
        // A Hann-windowed tone shows half its amplitude (8 kHz lies in band
        // 0 alone, which is not raised).
        EXPECT_NEAR(20 * std::log10(*top / 0.25), 0, 1.0) << superResolution;
        EXPECT_LT(out[100], *top * 1e-3f) << superResolution;
        // Source 2 was switched off, while -1 and 4 lie outside the four sources. Each must
        // overwrite the buffer with zeros rather than leave it as it was.
        for (int32_t source : {2, -1, 4}) {
            std::vector<float> none(1024, -1.0f);
            core.ComputeSpectrum(input, none.data(), source, 0);
            EXPECT_EQ(none, std::vector<float>(1024, 0.0f)) << superResolution << " source " << source;
        }
    }
}

TEST(YSpectrumAnalyzerCoreTests, SuperResolutionRaisesLowerBandsAndBlendsThemGeometrically) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(48000, 2048, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0, true, false));
    // Every band's maximum holds a flat spectrum of 1.
    const std::vector<float> flat(1024, 1.0f);
    // The spectra go straight into the maximum holds, past the FFT, so that only the raising and
    // blending of bands shapes the curve. Log averaging is off, so a held 1 is a magnitude of 1,
    // or 0 nepers.
    for (int32_t b = 0; b < 5; b++) input.GetAccumulator(b, 3)->Accumulate(flat.data());
    std::vector<float> out(1024);
    core.ComputeSpectrum(input, out.data(), 3, 0);
    // ln of a point: the bands' levels b x 0.31622776 nepers, weighted by
    // the fades between them.
    struct Case {
        int32_t point;
        double nepers;
    };
    const double k = 0.31622776;
    // Two neighbouring bands share each fade with weights that add up to one. At point 500 band 1
    // has 92 / 206 and band 2 has 114 / 206, giving (92 + 2 * 114) / 206 * k = 0.4912 nepers.
    // Adding weighted logarithms is what makes the blend geometric. Point 0 lies wholly in band 4.
    for (const Case& c :
         {Case{1023, 0}, Case{900, 0}, Case{700, (1 - 87.0 / 206) * k},
          Case{613, (205.0 / 206 + 2.0 / 206) * k}, Case{500, (92.0 / 206 + 2 * 114.0 / 206) * k},
          Case{300, (2 * 97.0 / 206 + 3 * 109.0 / 206) * k},
          Case{100, (3 * 100.0 / 204 + 4 * 104.0 / 204) * k}, Case{0, 4 * k}})
        EXPECT_NEAR(std::log(out[size_t(c.point)]), c.nepers, 1e-4) << c.point;
    // A band without its accumulator leaves the whole curve empty.
    input.accumulators[4][3].reset();
    core.ComputeSpectrum(input, out.data(), 3, 0);
    EXPECT_EQ(out, std::vector<float>(1024, 0.0f));
}

TEST(YSpectrumAnalyzerCoreTests, ASpectrumOfAnEarlierFFTSizeIsNotRead) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(48000, 1024, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0, false, false));
    const std::vector<float> x = Sine(48000, 1000, 0.5, 4096);
    core.FeedInputSamples(input, x.data(), int32_t(x.size()));
    // A new size without reconfiguring the input: its accumulators still
    // hold 512 bins, the maps now expect 2048.
    core.SetupAnalysis(48000, 4096, 20000, 0);
    // Mapping 2048 bins onto accumulators of 512 would read past their end, so the mismatch must
    // be noticed and the curve come out as zeros.
    std::vector<float> out(1024, -1.0f);
    core.ComputeSpectrum(input, out.data(), 0, 0);
    EXPECT_EQ(out, std::vector<float>(1024, 0.0f));
}

// The audio thread analyses one input while the UI reads the other's curve:
// each input reads through its own scratch.
TEST(YSpectrumAnalyzerCoreTests, ReadingOneInputWhileTheOtherIsAnalysedSharesNoBuffer) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(48000, 1024, 20000, 0);
    YAnalyzerInput inputs[2];
    for (YAnalyzerInput& input : inputs) core.ConfigureInput(input, Settings(0.5, false, true));
    const std::vector<float> low = Sine(48000, 500, 0.5, 1 << 15);
    const std::vector<float> high = Sine(48000, 8000, 0.5, 1 << 15);
    // Input 1 is filled before the thread starts and not fed again, so its curve should stay the
    // same for every read.
    core.FeedInputSamples(inputs[1], high.data(), int32_t(high.size()));
    // Twenty passes over the low tone, 256 samples a block.
    const int32_t blocksPerPass = int32_t(low.size() / 256);
    // A pass is 32768 / 256 = 128 blocks, and the modulo sends block 128 back to the start of the
    // tone. The callback captures core, inputs and low by reference, so they must outlive the
    // thread.
    YAudioThread audio(
        [&](int32_t block) {
            core.FeedInputSamples(inputs[0], low.data() + size_t(block % blocksPerPass) * 256, 256);
        },
        20 * blocksPerPass, 20 * blocksPerPass);
    std::vector<float> out(1024);
    int32_t reads = 0, wrong = 0;
    // The second condition guarantees ten reads even if the audio side finishes first.
    while (!audio.IsDone() || reads < 10) {
        core.ComputeSpectrum(inputs[1], out.data(), 0, 0.5);
        // If the buffers were shared, the other input's 500 Hz tone could appear here, 7500 Hz
        // away from the expected peak and far outside the margin.
        const int32_t top = int32_t(std::max_element(out.begin(), out.end()) - out.begin());
        // Within a bin (47 Hz) and a display step of the tone.
        if (std::fabs(core.GetBinMap(0).grid.frequencies[top] - 8000) > 120) wrong++;
        reads++;
    }
    audio.Stop();
    // Misplaced peaks are counted in the loop and judged once the thread has stopped, with the
    // number of reads as context.
    EXPECT_EQ(wrong, 0) << reads;
}
