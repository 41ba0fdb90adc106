/*
 * Tests FIR filtering by FFT, from tap design to streaming, against direct sums and plain models.
 * A kernel gets its taps from DesignLowPass, or from SetLength and direct writes, and
 * PrepareSpectrum then turns them into the spectrum that Convolve works with, so it has to follow
 * the last change of the taps. The position in the signal lives in a separate YConvolutionState
 * with an input and an output queue, one for each stream. Output comes half an FFT late, because
 * that many samples are gathered before a transform, and several checks below are built on this
 * delay.
 */
#include "dsp/YFFTBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>
#include <random>
#include <vector>

namespace YFFTBuffersTestsDetail {

std::vector<float> Noise(int32_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(size_t(n), 0.0f);
    for (float& x : v) x = d(random);
    return v;
}

// Feeds signal through a fresh stream in the given repeating block lengths.
std::vector<float> Stream(YFFTBuffers& kernel, const std::vector<float>& signal, std::vector<int32_t> blocks,
                          bool prepare) {
    YConvolutionState state;
    int32_t largest = 0;
    for (int32_t b : blocks) largest = std::max(largest, b);
    if (prepare) kernel.PrepareState(state, largest);
    std::vector<float> out(signal);
    size_t at = 0;
    for (size_t k = 0; at < out.size(); ++k) {
        // Lengths are used in turn, and the last one is cut to what is left. A length of 0 makes
        // an empty call, but at least one must be above 0 or the loop would not end.
        const int32_t n = std::min(blocks[k % blocks.size()], int32_t(out.size() - at));
        kernel.Convolve(state, out.data() + at, out.data() + at, n);
        at += size_t(n);
    }
    return out;
}

} // namespace YFFTBuffersTestsDetail

TEST(YFFTBuffersTests, LowPassDesignFillsTheOddLengthAroundItsCentre) {
    // An even length is raised by one so that the taps have a centre: 1024 gives 1025, while 513
    // stays. A transition of 0 or below designs all taps; a positive one sets how many are
    // designed, and the rest are 0 on both sides.
    struct Case {
        int32_t length;
        double transition;
        int32_t taps, designed;
    };
    // 180 x 48000 / (2.285 x 2 pi x 2000) = 300.9: 301 designed taps.
    for (const Case& c : {Case{1024, -1.0, 1025, 1025}, Case{1024, 0.0, 1025, 1025},
                          Case{513, -1.0, 513, 513}, Case{1024, 2000.0, 1025, 301}}) {
        YFFTBuffers kernel;
        kernel.DesignLowPass(6000.0, 48000.0, c.length, c.transition, false);
        ASSERT_EQ(kernel.Length(), c.taps) << c.length;
        EXPECT_EQ(kernel.DesignedLength(), c.designed) << c.transition;
        const int32_t centre = c.taps / 2;
        // The ideal low-pass has 2 x 6000 / 48000 = 0.25 at the centre and sin(pi n / 4) / (pi n)
        // at distance n, about 0.225 for n = 1.
        EXPECT_FLOAT_EQ(kernel.taps[centre], 0.25f);
        EXPECT_FLOAT_EQ(kernel.taps[centre + 1], float(std::sin(std::numbers::pi / 4.0) / std::numbers::pi));
        for (int32_t i = 1; i <= centre; ++i) {
            ASSERT_EQ(kernel.taps[centre + i], kernel.taps[centre - i]) << i;
            if (i > c.designed / 2) {
                ASSERT_EQ(kernel.taps[centre + i], 0.0f) << i;
            }
        }
    }
}

TEST(YFFTBuffersTests, TheKaiserWindowTapersTheDesignedTaps) {
    struct Case {
        double transition;
        int32_t designed;
    };
    // 180 x 48000 / (2.285 x 2 pi x 12000) = 50.1: 51 designed taps.
    for (const Case& c : {Case{-1.0, 65}, Case{12000.0, 51}}) {
        YFFTBuffers plain, windowed;
        plain.DesignLowPass(12000.0, 48000.0, 64, c.transition, false);
        windowed.DesignLowPass(12000.0, 48000.0, 64, c.transition, true);
        EXPECT_EQ(windowed.window.windowType, YSignalWindow::kKaiser);
        ASSERT_EQ(windowed.window.length, c.designed);
        // With 51 designed taps this is (65 - 51) / 2 = 7, so the window covers taps 7 to 57.
        const int32_t first = (65 - c.designed) / 2;
        for (int32_t i = 0; i < 65; ++i) {
            const bool inside = i >= first && i < first + c.designed;
            const float expected = inside ? plain.taps[i] * windowed.window.values[i - first] : 0.0f;
            ASSERT_EQ(windowed.taps[i], expected) << c.transition << " " << i;
        }
        // 170 dB: the first designed tap is all but gone.
        EXPECT_LT(std::fabs(windowed.window.values[0]), 1e-6);
    }
}

TEST(YFFTBuffersTests, SetLengthKeepsTapsAndZeroesNewOnes) {
    YFFTBuffers kernel;
    kernel.SetLength(3);
    kernel.taps[0] = 1.0f;
    kernel.taps[2] = 3.0f;
    kernel.SetLength(9);
    EXPECT_EQ(kernel.Length(), 9);
    EXPECT_EQ(kernel.taps[2], 3.0f);
    for (int32_t i = 3; i < 9; ++i) EXPECT_EQ(kernel.taps[i], 0.0f) << i;
    kernel.SetLength(2);
    EXPECT_EQ(kernel.Length(), 2);
    EXPECT_EQ(kernel.taps[0], 1.0f);
}

TEST(YFFTBuffersTests, ConvolutionEqualsTheDirectSumDelayedByHalfTheFFT) {
    using namespace YFFTBuffersTestsDetail;
    struct Case {
        int32_t taps;
        std::vector<int32_t> blocks;
        bool prepare;
    };
    // The block lists cover single samples, blocks longer than the FFT (5 samples against a size
    // of 2), empty calls, and streams whose state was not prepared.
    for (const Case& c : {Case{33, {1}, true}, Case{33, {64}, true}, Case{33, {7, 100, 0, 1, 31}, false},
                          Case{2, {5}, true}, Case{257, {1000}, true}, Case{257, {3, 511}, false}}) {
        YFFTBuffers kernel;
        const std::vector<float> taps = Noise(c.taps, 7);
        kernel.SetLength(c.taps);
        for (int32_t i = 0; i < c.taps; ++i) kernel.taps[i] = taps[size_t(i)];
        kernel.PrepareSpectrum();
        const int32_t half = kernel.FFTSize() / 2;
        // Half an FFT of new samples and the tail of taps - 1 values they cause must fit into one
        // FFT, or the end wraps round onto the start: 33 taps need 32 + 32 = 64.
        ASSERT_GE(kernel.FFTSize(), 2 * c.taps - 2);
        const std::vector<float> in = Noise(3000, 11);
        const std::vector<float> out = Stream(kernel, in, c.blocks, c.prepare);
        for (int32_t t = 0; t < int32_t(in.size()); ++t) {
            double expected = 0.0;
            for (int32_t k = 0; k < c.taps; ++k)
                if (t - half - k >= 0) expected += double(taps[size_t(k)]) * in[size_t(t - half - k)];
            ASSERT_NEAR(out[size_t(t)], expected, 1e-4) << c.taps << " " << c.blocks[0] << " " << t;
        }
    }
}

TEST(YFFTBuffersTests, TheTwoTapImpulseDelaysByOneSample) {
    YFFTBuffers kernel;
    kernel.SetLength(2);
    kernel.taps[0] = 1.0f;
    kernel.PrepareSpectrum();
    // The smallest case, 2 x 2 - 2 = 2: half of it is 1, and that is the whole delay.
    EXPECT_EQ(kernel.FFTSize(), 2);
    YConvolutionState state;
    std::vector<float> x = {1.0f, 2.0f, 3.0f, 4.0f};
    kernel.Convolve(state, x.data(), x.data(), 4);
    EXPECT_EQ(x, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
}

TEST(YFFTBuffersTests, AnEmptyFirstCallPrimesAndPreparedStreamsNeverGrow) {
    using namespace YFFTBuffersTestsDetail;
    YFFTBuffers kernel;
    kernel.DesignLowPass(10000.0, 48000.0, 128, -1.0, true);
    kernel.PrepareSpectrum();
    EXPECT_EQ(kernel.FFTSize(), 256);
    YConvolutionState state;
    kernel.PrepareState(state, 300);
    const int32_t inputRoom = state.input.Capacity(), outputRoom = state.output.Capacity();
    // Null pointers are accepted for 0 samples, and the call still queues the delay, 256 / 2 = 128
    // zeros.
    kernel.Convolve(state, nullptr, nullptr, 0);
    EXPECT_EQ(state.output.Count(), 128);
    EXPECT_EQ(state.input.Count(), 0);
    std::vector<float> block = Noise(300, 3);
    // No call exceeds the prepared 300, so neither queue may need new storage in mid-stream.
    for (int32_t n : {300, 1, 299, 300, 128, 127}) kernel.Convolve(state, block.data(), block.data(), n);
    EXPECT_EQ(state.input.Capacity(), inputRoom);
    EXPECT_EQ(state.output.Capacity(), outputRoom);
    state.Reset();
    kernel.Convolve(state, block.data(), block.data(), 128);
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(block[size_t(i)], 0.0f) << "a reset primes again: " << i;
}

TEST(YFFTBuffersTests, SampleQueueKeepsTheOrderAcrossWrapAndGrowth) {
    // Writes, fills and reads in uneven amounts against a plain queue.
    YSampleFIFO fifo;
    std::deque<float> model;
    std::mt19937 random(5);
    // Each written sample gets its own number, so a lost or swapped one shows; even 3000 x 96 =
    // 288000 of them stay exact in a float.
    float next = 0.0f;
    std::vector<float> buffer(600);
    for (int32_t step = 0; step < 3000; ++step) {
        const int32_t n = int32_t(random() % 97);
        // Writes come up twice as often as reads: on average about 24 samples go in per step
        // against 17 out, so the queue tends to grow over the run and is tested beyond its early
        // storage.
        switch (random() % 4) {
        case 0:
        case 1:
            for (int32_t i = 0; i < n; ++i) buffer[size_t(i)] = next++;
            fifo.Write(buffer.data(), n);
            model.insert(model.end(), buffer.begin(), buffer.begin() + n);
            break;
        case 2: {
            const int32_t k = std::min(n + int32_t(random() % 40), int32_t(model.size()));
            fifo.Read(buffer.data(), k);
            for (int32_t i = 0; i < k; ++i) {
                ASSERT_EQ(buffer[size_t(i)], model.front()) << step;
                model.pop_front();
            }
            break;
        }
        default:
            if (n % 3 == 0) {
                // Compact has no step in the model, since it may move samples but not change their
                // order.
                fifo.Compact();
                EXPECT_FALSE(fifo.IsWrapped());
            } else {
                fifo.Fill(-1.0f, n % 5);
                model.insert(model.end(), size_t(n % 5), -1.0f);
            }
        }
        ASSERT_EQ(fifo.Count(), int32_t(model.size())) << step;
    }
}

// Without a spectrum there is nothing to convolve with: the stream passes
// (a lone tap scales) instead of waiting for blocks that never come.
TEST(YFFTBuffersTests, AKernelWithoutASpectrumPassesTheInput) {
    using namespace YFFTBuffersTestsDetail;
    const std::vector<float> in = Noise(100, 3);
    struct Case {
        int32_t taps;
        bool prepare;
        float gain;
    };
    // Tap 0 is 0.5 wherever there is a tap. With 33 taps and no spectrum it is ignored and the
    // gain is 1, while the lone tap scales by 0.5. None of the rows has a delay.
    for (const Case& c :
         {Case{0, false, 1.0f}, Case{0, true, 1.0f}, Case{1, true, 0.5f}, Case{33, false, 1.0f}}) {
        YFFTBuffers kernel;
        kernel.SetLength(c.taps);
        if (c.taps > 0) kernel.taps[0] = 0.5f;
        if (c.prepare) kernel.PrepareSpectrum();
        const std::vector<float> out = Stream(kernel, in, {7}, false);
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i] * c.gain) << c.taps << " " << i;
    }
}

// A stream that ran with one FFT size and goes on after a redesign with
// another restarts from silence with the new delay, instead of shifting.
TEST(YFFTBuffersTests, AStreamRestartsWhenItsKernelChangesFFTSize) {
    using namespace YFFTBuffersTestsDetail;
    YFFTBuffers kernel;
    kernel.SetLength(17);
    kernel.taps[0] = 1.0f;
    kernel.PrepareSpectrum();
    YConvolutionState state;
    const std::vector<float> in = Noise(300, 5);
    std::vector<float> out(in.size());
    kernel.Convolve(state, in.data(), out.data(), 40);
    // The added taps are 0 and tap 0 keeps its 1, so the kernel is still an impulse, but 2 x 65 -
    // 2 = 128 makes the delay 64.
    kernel.SetLength(65);
    kernel.PrepareSpectrum();
    const int32_t half = kernel.FFTSize() / 2;
    ASSERT_EQ(half, 64);
    // The signal starts over here, so any of the 40 earlier samples coming out would break the
    // comparison.
    kernel.Convolve(state, in.data(), out.data(), int32_t(in.size()));
    for (int32_t t = 0; t < int32_t(in.size()); ++t)
        ASSERT_NEAR(out[size_t(t)], t < half ? 0.0f : in[size_t(t - half)], 1e-5) << t;
}

TEST(YFFTBuffersTests, ComplementsOfALowPass) {
    YFFTBuffers low, high;
    low.DesignLowPass(3000.0, 48000.0, 64, -1.0, true);
    double lowSum = 0.0;
    for (int32_t i = 0; i < low.Length(); ++i) lowSum += low.taps[i];
    // The copy keeps low unchanged, since MultiplyByHighPass needs the low-pass itself further
    // down.
    high.CopyFrom(low);
    high.InvertToHighPass();
    double highSum = 0.0;
    for (int32_t i = 0; i < high.Length(); ++i) highSum += high.taps[i];
    // The sum of the taps is the response at 0 Hz, and a unit impulse minus the low-pass turns a
    // sum s into 1 - s.
    EXPECT_NEAR(highSum, 1.0 - lowSum, 1e-5);

    // The spectrum product equals the direct convolution of band x (delta - low).
    YFFTBuffers band;
    band.DesignLowPass(9000.0, 48000.0, 64, -1.0, true);
    const std::vector<float> bandTaps(band.taps.Data(), band.taps.Data() + band.Length());
    // Padding makes room for the product: 65 taps convolved with 65 give 129, one more than the
    // FFT of 128 that 65 taps get.
    band.SetLength(128);
    band.PrepareSpectrum();
    band.MultiplyByHighPass(low);
    std::vector<float> product(size_t(band.FFTSize()));
    band.fft.Inverse(band.spectrum.Data(), product.data());
    for (int32_t t = 0; t < band.FFTSize(); ++t) {
        double expected = 0.0;
        for (int32_t k = 0; k < int32_t(bandTaps.size()); ++k)
            if (t - k >= 0 && t - k < high.Length())
                expected += double(bandTaps[size_t(k)]) * high.taps[t - k];
        ASSERT_NEAR(product[size_t(t)], expected, 1e-5) << t;
    }
}

// What a stream gives after a silence of two FFT sizes, or after any silence
// when fresh, is the same bit for bit however long it ran before: its blocks
// start again with the sound, not where the count since its first sample
// puts them.
TEST(YFFTBuffersTests, WhatFollowsALongSilenceDoesNotDependOnTheStreamsPast) {
    using namespace YFFTBuffersTestsDetail;
    YFFTBuffers kernel;
    kernel.DesignLowPass(9000.0, 48000.0, 255, -1.0, true);
    kernel.PrepareSpectrum();
    const int32_t N = kernel.FFTSize();
    constexpr int32_t kCall = 64;
    const std::vector<float> sound = Noise(40 * kCall, 3);
    std::vector<std::vector<float>> after;
    // Different pasts shift where the sound starts within a block. For an FFT of 512 it starts
    // after 48, 66, 22 and 3 calls of 64 samples, which is 0, 128, 128 and 192 samples into a half
    // of 256.
    for (const int32_t pastCalls : {16, 25, 3, 0}) {
        YConvolutionState state;
        kernel.PrepareState(state, kCall);
        std::vector<float> block(static_cast<size_t>(kCall));
        const std::vector<float> past = Noise(pastCalls * kCall, 9);
        for (int32_t c = 0; c < pastCalls; ++c) {
            std::copy_n(past.begin() + c * kCall, kCall, block.begin());
            kernel.Convolve(state, block.data(), block.data(), kCall);
        }
        // Past sound is followed by two FFT sizes of zeros; a fresh stream
        // gets only a few.
        const int32_t zeroCalls = pastCalls > 0 ? 2 * N / kCall + pastCalls : 3;
        for (int32_t c = 0; c < zeroCalls; ++c) {
            std::fill(block.begin(), block.end(), 0.0f);
            kernel.Convolve(state, block.data(), block.data(), kCall);
        }
        std::vector<float> out;
        for (int32_t c = 0; c < 40; ++c) {
            std::copy_n(sound.begin() + c * kCall, kCall, block.begin());
            kernel.Convolve(state, block.data(), block.data(), kCall);
            out.insert(out.end(), block.begin(), block.end());
        }
        after.push_back(out);
    }
    // Guards against a silent result, which would let the comparisons below pass without showing
    // anything.
    EXPECT_GT(*std::max_element(after[0].begin(), after[0].end()), 0.1f);
    for (size_t k = 1; k < after.size(); ++k) {
        int32_t differing = 0;
        for (size_t i = 0; i < after[0].size(); ++i) differing += after[k][i] != after[0][i];
        EXPECT_EQ(differing, 0) << "past " << k;
    }
}
