/*
 * Tests the two ways to change the speed of samples: Resample, which replaces a buffer's contents
 * with another length, and the static Render, which reads a source at fractional positions into
 * part of an output buffer. Constants and ramps serve as sources because the right result at a
 * position can be worked out by hand. Near the ends the filter reaches into silence, so the exact
 * checks keep away from there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/YException.h"
#include "media/YAudioSampleBuffer.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "testing/YExpectThrows.h"

namespace YAudioSampleBufferResampleTestsDetail {

// Setup is told not to clear, as the loop writes the whole of each channel anyway.
void Fill(YAudioSampleBuffer& buffer, int32_t channels, int64_t length, float value) {
    buffer.Setup(channels, 44100, length, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int64_t i = 0; i < length; ++i) buffer.GetChannel(c)[i] = value;
}

} // namespace YAudioSampleBufferResampleTestsDetail

using namespace YAudioSampleBufferResampleTestsDetail;

TEST(YAudioSampleBufferResampleTests, SincResamplingKeepsAConstantAwayFromTheEnds) {
    YAudioSampleBuffer buffer;
    Fill(buffer, 1, 1000, 1.0f);
    // The name and the chunks are set so that their loss can be seen: both describe the old
    // samples, and Resample drops them.
    buffer.name = YString("sample");
    buffer.NewCustomChunks();
    buffer.Resample(8192, true, false);
    ASSERT_EQ(buffer.GetLength(), 8192);
    // The rate is unchanged although the length grew about eightfold, so the sound gets longer and
    // lower.
    EXPECT_EQ(buffer.sampleRate, 44100.0);
    EXPECT_EQ(buffer.GetCustomChunks(), nullptr);
    EXPECT_TRUE(buffer.name.IsEmpty());
    // Outside the source counts as silence: the first output has no left taps.
    EXPECT_NEAR(buffer.GetChannel(0)[0], 0.9158, 1e-3);
    const double ratio = 1000.0 / 8192;
    for (int64_t i = 0; i < 8192; ++i) {
        const double p = double(i) * ratio;
        // Only outputs whose source position is more than 19 samples from either end are held to
        // the tight tolerance; closer in, some taps fall on silence.
        if (p > 19 && p < 1000 - 1 - 19) {
            ASSERT_NEAR(buffer.GetChannel(0)[i], 1.0, 2e-5) << i;
        }
    }
    // Half a sample past the last one half the taps see silence.
    EXPECT_NEAR(buffer.GetChannel(0)[8188], 0.5, 0.05);
    // Output 8188 reads at 8188 * 1000 / 8192 = 999.5 and 8191 at 999.9, further from the last
    // sample, 999, and so weaker.
    EXPECT_LT(buffer.GetChannel(0)[8191], buffer.GetChannel(0)[8188]);
    // The same length changes nothing.
    buffer.GetChannel(0)[3] = 7.0f;
    // A changed sample would be smoothed by any real filtering, so finding 7 again shows that the
    // call returned early.
    buffer.Resample(8192, true, false);
    EXPECT_EQ(buffer.GetChannel(0)[3], 7.0f);
}

TEST(YAudioSampleBufferResampleTests, KeepSumDoublesTheAmplitudeWhenHalvingOnBothPaths) {
    for (bool highQuality : {true, false}) {
        YAudioSampleBuffer buffer;
        Fill(buffer, 2, 1000, 0.25f);
        // The third argument scales by old length / new length, 1000 / 500 = 2, so the sum stays:
        // 1000 * 0.25 = 500 * 0.5 = 250.
        buffer.Resample(500, highQuality, true);
        ASSERT_EQ(buffer.GetLength(), 500);
        ASSERT_EQ(buffer.GetChannelCount(), 2);
        // Twenty outputs are left out at each end, which is 40 source samples, clear of the fading
        // edges.
        for (int64_t i = 20; i < 480; ++i)
            ASSERT_NEAR(buffer.GetChannel(1)[i], 0.5, 1e-4) << highQuality << " " << i;
    }
}

TEST(YAudioSampleBufferResampleTests, BadLengthsAndStepsAreRefused) {
    YAudioSampleBuffer buffer, empty;
    Fill(buffer, 1, 100, 1.0f);
    ExpectThrows([&] { buffer.Resample(0, true, false); }, "Invalid sample buffer range.",
                 YException::kBadArgument);
    ExpectThrows([&] { empty.Resample(10, true, false); }, "Invalid sample buffer range.",
                 YException::kBadArgument);
    EXPECT_EQ(buffer.GetLength(), 100);
    YAudioSampleBuffer out;
    Fill(out, 1, 10, 0.5f);
    // NaN makes every ordered comparison false, so a test for step <= 0 alone would let it
    // through.
    for (double step : {0.0, -1.0, double(NAN), double(INFINITY)})
        ExpectThrows(
            [&] { YAudioSampleBuffer::Render(out, 0, 10, buffer, 0.0, step, 1, 0, 1, nullptr, false); },
            "Invalid sample buffer range.", YException::kBadArgument);
    // The two numbers are a start and a count: 5 + 6 = 11 runs past the 10 samples of the output.
    ExpectThrows([&] { YAudioSampleBuffer::Render(out, 5, 6, buffer, 0.0, 1.0, 1, 0, 1, nullptr, false); },
                 "Invalid sample buffer range.", YException::kBadArgument);
    // The refused calls were in replace mode, so an untouched value shows that nothing was written
    // before the check.
    EXPECT_EQ(out.GetChannel(0)[0], 0.5f);
}

TEST(YAudioSampleBufferResampleTests, RenderLeadsInWithSilenceAndWorksInPieces) {
    YAudioSampleBuffer source;
    source.Setup(1, 44100, 5000, false);
    for (int64_t i = 0; i < 5000; ++i) source.GetChannel(0)[i] = float(i) * 0.001f;
    YAudioSampleBuffer out;
    Fill(out, 1, 10, 9.0f);
    // The result is the source position after the last output, -2.5 + 10 * 1 = 7.5. A caller can
    // pass it to the next call to go on without a gap.
    const double end = YAudioSampleBuffer::Render(out, 0, 10, source, -2.5, 1.0, 1.0f, 0, 1, nullptr, false);
    EXPECT_EQ(end, 7.5);
    // These outputs read at -2.5, -1.5 and -0.5, in front of the source, and overwrite the 9 that
    // was there.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out.GetChannel(0)[k], 0.0f) << k;
    // A ramp reads back exactly between its samples, but next to the
    // silence before the first.
    EXPECT_NEAR(out.GetChannel(0)[3], 0.0005, 1e-4);
    // Output 4 reads at 1.5, so the ramp gives 0.0015.
    for (int k = 4; k < 10; ++k) EXPECT_NEAR(out.GetChannel(0)[k], (0.5 + (k - 3)) * 0.001, 1e-6) << k;

    // Stereo from mono over many blocks, added onto what is there.
    Fill(out, 2, 3000, 1.0f);
    // The last argument adds to the output instead of replacing it. At output 1024 the position is
    // 10 + 1280 = 1290, so 1 + 2 * 1.29 = 3.58 is expected.
    const double after =
        YAudioSampleBuffer::Render(out, 0, 3000, source, 10.0, 1.25, 2.0f, 0, 1, nullptr, true);
    EXPECT_DOUBLE_EQ(after, 10.0 + 3000 * 1.25);
    // 1023 and 1024 lie on both sides of a power of two, where a wrong carry of the position from
    // piece to piece would show.
    for (int64_t k : {0, 1023, 1024, 2500, 2999})
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(out.GetChannel(c)[k], 1.0 + 2.0 * (10.0 + 1.25 * k) * 0.001, 1e-4) << k;
    // Past the end of the source: silence in replace mode.
    Fill(out, 3, 100, 1.0f);
    YAudioSampleBuffer::Render(out, 0, 100, source, 4950.0, 1.0, 1.0f, 0, 1, nullptr, false);
    EXPECT_NEAR(out.GetChannel(2)[10], 4.96f, 1e-4);
    // Output 99 reads at 5049, behind the 5000 samples, and still gets written: the 1 from Fill
    // has to go.
    EXPECT_EQ(out.GetChannel(2)[99], 0.0f);
}

TEST(YAudioSampleBufferResampleTests, RenderAppliesTheEnvelopeAtTheSourcePositionsAndPans) {
    YAudioSampleBuffer source;
    Fill(source, 1, 10000, 1.0f);
    YEnvelope envelope;
    envelope.SetXRange(0, 10000);
    envelope.SetYRange(0, 1);
    envelope.SetLine(0, 1);
    // The envelope is updated before the evaluator is prepared from it, and the evaluator before
    // Render uses it.
    envelope.Update();
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope);
    YAudioSampleBuffer out;
    Fill(out, 2, 2000, 0.0f);
    YAudioSampleBuffer::Render(out, 0, 2000, source, 1000.0, 2.0, 0.5f, 0, 1, &evaluator, false);
    // The source is 1 throughout, so the output is the gain times the envelope. Output 500 reads
    // at 2000 and gives 0.5 * 0.2 = 0.1; taking the envelope at the output index would give 0.025.
    for (int64_t k : {0, 500, 1024, 1999})
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(out.GetChannel(c)[k], 0.5 * (1000.0 + 2.0 * k) / 10000, 1e-4) << k << " " << c;

    // Panned to the right, the right channel is the louder.
    YAudioSampleBuffer::Render(out, 0, 2000, source, 0.0, 1.0, 1.0f, 0.5f, 1, nullptr, false);
    EXPECT_GT(out.GetChannel(1)[100], out.GetChannel(0)[100]);
    // A pan of 0.5 is not full right, so the left channel must still sound.
    EXPECT_GT(out.GetChannel(0)[100], 0.0f);
}
