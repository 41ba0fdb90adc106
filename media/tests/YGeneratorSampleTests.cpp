/*
 * Checks how audio becomes generator material: a sample resampled into the custom table, a table
 * turned into harmonics, and a sample reduced to one period at its detected pitch. The tests call
 * YGeneratorSample or the generator itself and read the results from tables, flags, harmonics and
 * status text. Loading reshapes the sample it is given, so a test that loads again sets the sample
 * up afresh. The expected numbers for stretching and resampling rest on a table of 8192 points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YGeneratorSample.h"
#include "media/tests/AudioFileFixtures.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

using namespace AudioFileFixtures;

namespace YGeneratorSampleTestsDetail {

constexpr int32_t kTable = YGeneratorSample::kTableSize;

// A tone of the frequency on one channel.
void Tone(YAudioSampleBuffer& buffer, double rate, int64_t length, double frequency) {
    buffer.Setup(1, rate, length, false);
    for (int64_t i = 0; i < length; ++i)
        buffer.GetChannel(0)[i] = float(0.8 * std::sin(2 * M_PI * frequency * double(i) / rate));
}

// The detected pitch from the analyzer's message.
double DetectedPitch(const YSignalGenerator& generator) {
    const std::string status = generator.sampleAnalysis.analyzerStatus.ToUtf8();
    const size_t at = status.find("Detected pitch ");
    // 15 is the length of the text searched for, so stod starts at the number and stops at
    // whatever follows it. Without that text the result is 0, which fails a comparison with 440
    // instead of throwing.
    return at == std::string::npos ? 0.0 : std::stod(status.substr(at + 15));
}

} // namespace YGeneratorSampleTestsDetail

using namespace YGeneratorSampleTestsDetail;

TEST(YGeneratorSampleTests, AStereoSampleBecomesOnePeriodFromItsLeftChannel) {
    YAudioSampleBuffer sample;
    sample.Setup(2, 44100, 44100, false);
    // One cycle spans all 44100 frames, so it must fill the table exactly once. The right channel
    // holds a constant 0.9, which would show as an offset if the channels were mixed.
    for (int64_t i = 0; i < 44100; ++i) {
        sample.GetChannel(0)[i] = float(0.5 * std::sin(2 * M_PI * double(i) / 44100));
        sample.GetChannel(1)[i] = 0.9f;
    }
    YSignalGenerator generator;
    // Cleared first, so that the 1 found below comes from the load.
    generator.renderNeeded.store(0);
    YGeneratorSample::LoadCustomSample(generator, sample);
    EXPECT_EQ(sample.GetLength(), kTable);
    EXPECT_TRUE(generator.customSamplePresent);
    EXPECT_EQ(generator.renderNeeded.load(), 1);
    // Away from the ends, where the resampler sees silence outside.
    for (int32_t i = 200; i < kTable - 200; ++i)
        ASSERT_NEAR(generator.GetCustomSample()[i], 0.5 * std::sin(2 * M_PI * i / kTable), 1e-4) << i;
    // A quiet sample keeps its level, a loud one comes down to full scale.
    for (float level : {0.5f, 2.0f}) {
        sample.Setup(1, 48000, 1000, false);
        // The click at frame 500 of 1000 lands near point 4096 of the table. The low bed of 0.1
        // around it stays well under either peak.
        for (int64_t i = 0; i < 1000; ++i) sample.GetChannel(0)[i] = i == 500 ? level : 0.1f;
        YGeneratorSample::LoadCustomSample(generator, sample);
        float peak = 0;
        for (float v : std::span(generator.GetCustomSample(), size_t(kTable)))
            peak = std::max(peak, std::abs(v));
        if (level > 1)
            EXPECT_FLOAT_EQ(peak, 1.0f);
        else
            EXPECT_NEAR(peak, 0.5f, 0.15f) << "a resampled click keeps about its level";
    }
    generator.ClearCustomSample();
    EXPECT_FALSE(generator.customSamplePresent);
    // 500 * 8192 / 1000 = 4096, where the click was: clearing resets the flag and leaves the data.
    EXPECT_NE(generator.GetCustomSample()[500 * kTable / 1000], 0.0f) << "the table stays";
}

TEST(YGeneratorSampleTests, AnEmptySampleThrowsAndChangesNothing) {
    YSignalGenerator generator;
    // A mark to find again: a buffer with no channels and one with a channel of no frames must
    // both be refused before the table is touched.
    generator.EditCustomSample()[7] = 0.25f;
    YAudioSampleBuffer empty;
    ExpectThrows([&] { YGeneratorSample::LoadCustomSample(generator, empty); },
                 "The specified sample is empty.");
    empty.Setup(1, 48000, 0, true);
    ExpectThrows([&] { YGeneratorSample::LoadCustomSample(generator, empty); },
                 "The specified sample is empty.");
    EXPECT_FALSE(generator.customSamplePresent);
    EXPECT_EQ(generator.GetCustomSample()[7], 0.25f);
}

TEST(YGeneratorSampleTests, ASineTableConvertsToItsFirstHarmonic) {
    YSignalGenerator generator;
    generator.normalize = false;
    std::vector<float> sine(kTable);
    for (int32_t i = 0; i < kTable; ++i) sine[size_t(i)] = float(std::sin(2 * M_PI * i / kTable));
    float magnitudes[256], phases[256];
    generator.AnalyzeToHarmonics(sine.data(), magnitudes, phases);
    EXPECT_NEAR(magnitudes[0], 1.0, 1e-4);
    EXPECT_NEAR(phases[0], 0.0f, 1e-6);
    // Index 0 is the first harmonic, not the constant part. Harmonics with next to no magnitude
    // must report a phase of exactly 0, not the angle of rounding noise.
    for (int32_t k = 1; k < 256; ++k) {
        EXPECT_LT(magnitudes[k], 0.01) << k;
        EXPECT_EQ(phases[k], 0.0f) << k;
    }
    EXPECT_EQ(generator.mode, YSignalGenerator::kHarmonicsMode);
    EXPECT_EQ(generator.harmonicCount, 256);

    // The default shape is a sine: converted, it renders the same table.
    YSignalGenerator shape;
    shape.normalize = false;
    // Copied, because the conversion renders into the generator's own table.
    const std::vector<float> before(shape.GetTable(), shape.GetTable() + kTable);
    shape.ConvertToHarmonics();
    EXPECT_EQ(shape.mode, YSignalGenerator::kHarmonicsMode);
    EXPECT_GT(shape.editedSpectrum.magnitudes[0], 0.9f);
    for (int32_t i = 0; i < kTable; i += 97) ASSERT_NEAR(shape.GetTable()[i], before[size_t(i)], 2e-3) << i;
    // Harmonics mode converts nothing.
    shape.editedSpectrum.magnitudes[5] = 0.75f;
    shape.ConvertToHarmonics();
    EXPECT_EQ(shape.editedSpectrum.magnitudes[5], 0.75f);
}

TEST(YGeneratorSampleTests, PeriodsStretchAndResampleCyclically) {
    std::vector<float> p(kTable);
    for (int32_t i = 0; i < kTable; ++i) p[size_t(i)] = float(i);
    std::vector<float> same = p;
    YGeneratorSample::StretchPeriodLinear(p.data(), kTable);
    EXPECT_EQ(p, same);
    // A ramp of 100 samples stretches to a ramp of 8192 points.
    YGeneratorSample::StretchPeriodLinear(p.data(), 100);
    for (int32_t i = 0; i < kTable; i += 111) ASSERT_NEAR(p[size_t(i)], i * 99.0 / 8191, 1e-3) << i;
    EXPECT_EQ(p[kTable - 1], 99.0f);
    // A longer period squeezes.
    std::vector<float> longer(20000);
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = float(i);
    YGeneratorSample::StretchPeriodLinear(longer.data(), 20000);
    for (int32_t i = 0; i < kTable; i += 111) ASSERT_NEAR(longer[size_t(i)], i * 19999.0 / 8191, 1e-2) << i;
    // A period of one sample leaves a span of length - 1 = 0 to interpolate over; the last point,
    // 99 until now, must simply take that sample's value.
    p[0] = 3.0f;
    YGeneratorSample::StretchPeriodLinear(p.data(), 1);
    EXPECT_EQ(p[kTable - 1], 3.0f);

    std::vector<float> sine(64);
    for (int32_t i = 0; i < 64; ++i) sine[size_t(i)] = float(std::sin(2 * M_PI * i / 64));
    // Each point advances 64 / 8192 = 1/128 of a source sample. The last one lies at 8191 / 128 =
    // 63.99, between sample 63 and sample 0, so the interpolation must wrap round.
    YGeneratorSample::ResamplePeriodCubic(sine.data(), 64, p.data(), 64.0 / 8192);
    for (int32_t i = 0; i < kTable; i += 37)
        ASSERT_NEAR(p[size_t(i)], std::sin(2 * M_PI * i / kTable), 2e-3) << i;
}

TEST(YGeneratorSampleTests, AToneFileIsAnalysedAtItsPitch) {
    YTemporaryFolder folder;
    ASSERT_TRUE(WriteWithSndfile(folder.PathOf("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100,
                                 Sine(1, 44100, 88200, 440)));
    YAudioSampleBuffer sample, period;
    YAudioFile::Load(sample, folder.TextOf("tone.wav"));
    for (int32_t mode : {0, 1, 2}) {
        // A new generator for each detection mode, so that no result carries over from the one
        // before.
        YSignalGenerator generator;
        generator.sampleAnalysis.position = 0.5;
        generator.sampleAnalysis.averaging = 2.5;
        generator.sampleAnalysis.detectionMode = mode;
        YGeneratorSample::AnalyzeSample(generator, sample, period);
        ASSERT_TRUE(generator.sampleAnalysis.available) << generator.sampleAnalysis.analyzerStatus.ToUtf8();
        EXPECT_EQ(
            generator.sampleAnalysis.analyzerStatus.ToUtf8().rfind("Sample was analyzed successfully.\n", 0),
            0u);
        // 2.2 Hz is half a percent of 440.
        EXPECT_NEAR(DetectedPitch(generator), 440.0, 2.2) << mode;
        EXPECT_EQ(period.GetLength(), kTable);
        EXPECT_EQ(period.sampleRate, 44100.0);
        // One period of a sine: the first harmonic carries it.
        EXPECT_NEAR(generator.sampleAnalysis.magnitudes[0], 1.0, 1e-3) << mode;
        EXPECT_LT(generator.sampleAnalysis.magnitudes[1], 0.2) << mode;
        EXPECT_EQ(generator.mode, YSignalGenerator::kHarmonicsMode);
    }
}

TEST(YGeneratorSampleTests, ShortSilentAndOddSamplesEndCleanly) {
    YAudioSampleBuffer sample, period;
    YSignalGenerator generator;
    // Set to true first, so the false below shows that a failed analysis withdraws an earlier
    // result. The 8191 frames are one short of a full table.
    generator.sampleAnalysis.available = true;
    Tone(sample, 48000, 8191, 440);
    YGeneratorSample::AnalyzeSample(generator, sample, period);
    EXPECT_FALSE(generator.sampleAnalysis.available);
    EXPECT_TRUE(generator.sampleAnalysis.analyzerStatus == "Sample was not loaded or is too short.");
    sample.Setup(1, 48000, 48000, true);
    YGeneratorSample::AnalyzeSample(generator, sample, period);
    EXPECT_TRUE(generator.sampleAnalysis.analyzerStatus == "Unable to detect the sample pitch.");
    // 8192 to 16383 frames, and a negative position, start at the first frame.
    Tone(sample, 48000, 12000, 440);
    generator.sampleAnalysis.position = -3;
    YGeneratorSample::AnalyzeSample(generator, sample, period);
    EXPECT_TRUE(generator.sampleAnalysis.available) << generator.sampleAnalysis.analyzerStatus.ToUtf8();
    // A crossing that comes late gives a period longer than the table.
    Tone(sample, 48000, 96000, 440);
    // Adding 0.01 to the absolute value keeps frames 300 to 19999 above zero, so the wave does not
    // cross it there. A normal period is 48000 / 440 = 109 frames, while this stretch alone is
    // 19700, more than the table's 8192 points.
    for (int64_t i = 300; i < 20000; ++i) sample.GetChannel(0)[i] = std::abs(sample.GetChannel(0)[i]) + 0.01f;
    generator.sampleAnalysis.position = 0;
    generator.sampleAnalysis.averaging = 3;
    generator.sampleAnalysis.detectionMode = 0;
    YGeneratorSample::AnalyzeSample(generator, sample, period);
    EXPECT_TRUE(generator.sampleAnalysis.available) << generator.sampleAnalysis.analyzerStatus.ToUtf8();
    // Averaging of 0.1 or less analyses no period.
    generator.sampleAnalysis.averaging = 0.1;
    Tone(sample, 48000, 48000, 440);
    YGeneratorSample::AnalyzeSample(generator, sample, period);
    EXPECT_TRUE(generator.sampleAnalysis.available);
    // The analysis still counts as available here, with a period of silence as its result.
    for (int32_t i = 0; i < kTable; i += 100) ASSERT_EQ(period.GetChannel(0)[i], 0.0f);
}
