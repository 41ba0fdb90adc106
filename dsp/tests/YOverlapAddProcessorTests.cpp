/*
 * Drives the overlap-add processor with a frame callback that copies spectra unchanged but for a
 * gain, so the output should be the input delayed by one frame. Frame size, overlap, channels,
 * groups and stride are plain fields that take effect through Configure; Process then accepts
 * blocks of arbitrary length and calls ProcessFrame once per hop. The hop count and the delayed
 * signal together show whether buffering, windowing and resets work.
 */
#include "dsp/YOverlapAddProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace YOverlapAddProcessorTestsDetail {

// Passes every input channel's spectrum to the same channel of every output
// group, scaled by the group's number plus one; counts the hops.
class PassThrough : public YOverlapAddProcessor {
public:
    int32_t hops = 0;

protected:
    void ProcessFrame(float* const* frames, float* const* spectra, int32_t n) noexcept override {
        ++hops;
        for (int32_t g = 0; g < outputGroups; ++g)
            for (int32_t c = 0; c < channels; ++c) {
                // Groups lie stride pointers apart, so with a stride of 2 and one channel, groups
                // 0, 1 and 2 write to entries 0, 2 and 4.
                float* out = spectra[g * stride + c];
                for (int32_t i = 0; i < n; ++i) out[i] = frames[c][i] * float(g + 1);
            }
    }
};

// The channel number changes both the pitch of the first sine and the phase of the second, so
// swapped channels would show up as a mismatch.
std::vector<float> Signal(int32_t length, int32_t channel) {
    std::vector<float> x(static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        x[std::size_t(i)] =
            float(0.5 * std::sin(0.013 * i * (channel + 1)) + 0.3 * std::sin(0.41 * i + channel));
    return x;
}

} // namespace YOverlapAddProcessorTestsDetail

TEST(YOverlapAddProcessorTests, AnIdentityFrameDelaysByTheFrameSizeForAnyBlocks) {
    using namespace YOverlapAddProcessorTestsDetail;
    struct Case {
        int32_t size;
        double overlap;
        std::vector<int32_t> blocks;
        bool synthesisWindow;
    };
    // The hops here are 32, 64, 256, 32 and 64 samples. Most block lists mix lengths that do not
    // line up with the hop, so frames start and finish in the middle of a block.
    for (const Case& c : {Case{256, 0.875, {1, 7, 32, 100, 513}, false}, Case{256, 0.75, {64}, false},
                          Case{512, 0.5, {31, 1000, 3}, false}, Case{128, 0.75, {50, 17}, true},
                          Case{64, 0.0, {10, 200}, false}}) {
        PassThrough p;
        p.frameSize = c.size;
        p.overlap = c.overlap;
        p.channels = 2;
        p.synthesisWindow = c.synthesisWindow;
        p.Configure();
        p.Reset();
        constexpr int32_t length = 6000;
        const std::vector<float> in0 = Signal(length, 0), in1 = Signal(length, 1);
        // Prefilled with 9, a value the signal never reaches, so a sample that Process fails to
        // write is caught.
        std::vector<float> out0(length, 9.0f), out1(length, 9.0f);
        int32_t at = 0;
        for (std::size_t b = 0; at < length; ++b) {
            // The block list repeats until the signal is used up, and the last block is cut to
            // what remains.
            const int32_t n = std::min(c.blocks[b % c.blocks.size()], length - at);
            const float* inputs[2] = {in0.data() + at, in1.data() + at};
            float* outputs[2] = {out0.data() + at, out1.data() + at};
            p.Process(inputs, outputs, n);
            at += n;
        }
        // The complementary Hann window overlapped at a hop of N/2 or less sums
        // to a constant; squared (the synthesis window) up to a small ripple.
        // Disjoint frames are only checked for the delay.
        const double tolerance = c.synthesisWindow ? 0.01 : (c.overlap >= 0.5 ? 1e-4 : 1.0);
        // Zeros before the delay, up to the transforms' rounding.
        for (int32_t i = 0; i < c.size; ++i)
            ASSERT_NEAR(out0[std::size_t(i)], 0.0f, 1e-6) << c.size << " " << i;
        double worst = 0.0;
        // Starts one frame after the delay has passed, because the first frame's worth of signal
        // is not yet covered by the full number of overlapping windows.
        for (int32_t i = 2 * c.size; i < length; ++i) {
            worst = std::max(worst, std::fabs(double(out0[std::size_t(i)]) - in0[std::size_t(i - c.size)]));
            worst = std::max(worst, std::fabs(double(out1[std::size_t(i)]) - in1[std::size_t(i - c.size)]));
        }
        EXPECT_LT(worst, tolerance) << c.size << " overlap " << c.overlap;
    }
}

TEST(YOverlapAddProcessorTests, DefaultOverlapGivesA256SampleHopAtN2048) {
    using namespace YOverlapAddProcessorTestsDetail;
    PassThrough p;
    p.frameSize = 2048;
    p.Configure();
    EXPECT_EQ(p.overlapSamples, 1792);
    std::vector<float> in(4096, 0.1f), out(4096);
    const float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    p.Process(inputs, outputs, 4096);
    // The hop is 2048 - 1792 = 256, and 4096 / 256 = 16. Frames therefore run from the first hop
    // on, over a partly filled buffer; waiting for a full frame would give only 9.
    EXPECT_EQ(p.hops, 16) << "one ProcessFrame per hop";
}

TEST(YOverlapAddProcessorTests, OutputGroupsEachGetTheirSpectrum) {
    using namespace YOverlapAddProcessorTestsDetail;
    PassThrough p;
    p.frameSize = 128;
    p.overlap = 0.75;
    p.outputGroups = 3;
    p.stride = 2;
    p.Configure();
    p.Reset();
    const std::vector<float> in = Signal(2000, 0);
    std::vector<std::vector<float>> out(3, std::vector<float>(2000));
    const float* inputs[1] = {in.data()};
    // The unused entries between the groups are null, which Process has to accept.
    float* outputs[6] = {out[0].data(), nullptr, out[1].data(), nullptr, out[2].data(), nullptr};
    p.Process(inputs, outputs, 2000);
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t i = 400; i < 2000; ++i)
            ASSERT_NEAR(out[std::size_t(g)][std::size_t(i)], (g + 1) * in[std::size_t(i - 128)], 3e-3)
                << g << " " << i;
}

TEST(YOverlapAddProcessorTests, ChangingTheOverlapResetsAndNullOutputsStillAnalyse) {
    using namespace YOverlapAddProcessorTestsDetail;
    PassThrough p;
    p.frameSize = 64;
    p.overlap = 0.5;
    p.Configure();
    p.Reset();
    std::vector<float> in(100, 1.0f), out(100);
    const float* inputs[1] = {in.data()};
    p.Process(inputs, nullptr, 100);
    // A hop of 32 completes at samples 32, 64 and 96, leaving 4 samples pending. The count shows
    // that frames are still processed with no outputs given.
    EXPECT_EQ(p.hops, 3);
    p.overlap = 0.75;
    p.Configure();
    EXPECT_EQ(p.overlapSamples, 48);
    float* outputs[1] = {out.data()};
    // The new hop is 16, but the delay is still 64 samples, so this whole block must be silent.
    // Any of the earlier ones left in the buffers would appear here.
    p.Process(inputs, outputs, 64);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_NEAR(out[std::size_t(i)], 0.0f, 1e-6) << "cleared by the reset, " << i;
}

TEST(YOverlapAddProcessorTests, ProcessBeforeConfigureDoesNothing) {
    using namespace YOverlapAddProcessorTestsDetail;
    PassThrough p;
    std::vector<float> in(64, 1.0f), out(64, 5.0f);
    const float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    p.Process(inputs, outputs, 64);
    // Setting the frame size alone is not enough: until Configure runs, Process calls no frame and
    // leaves the output as it was instead of clearing it.
    p.frameSize = 256;
    p.Process(inputs, outputs, 64);
    EXPECT_EQ(p.hops, 0);
    EXPECT_EQ(out, std::vector<float>(64, 5.0f));
}
