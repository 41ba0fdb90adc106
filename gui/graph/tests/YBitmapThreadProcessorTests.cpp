/*
 * Draws time-frequency pictures of made-up signals and checks them pixel by pixel. A Sweep holds
 * the samples and the channel view over them; Process draws that view through the processor's
 * worker tasks, and RenderOnOneTask draws it again with one task on the calling thread as the
 * reference. Orientation, view and positions are set on the processor beforehand and stay
 * unchanged between the two renders being compared. Separate tests cover the transform size, the
 * palette, refused input, silence and the band mapper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/YException.h"
#include "gui/graph/YBitmapThreadProcessor.h"
#include "gui/graph/YLogBandMapper.h"

namespace YBitmapThreadProcessorTestsDetail {

// A sine sweep of one channel, as a sample graph hands it over.
struct Sweep {
    std::vector<float> samples;
    const float* channel = nullptr;
    YSampleChannels view;
    Sweep(int32_t frames, double rate) : samples(size_t(frames)) {
        for (int32_t i = 0; i < frames; ++i) {
            const double t = i / rate;
            // The phase 100t + 2000t² gives a frequency of 100 + 4000t Hz, so one second of sweep
            // ends at 4100 Hz, well below half of either rate used here.
            samples[size_t(i)] = float(0.5 * std::sin(2 * M_PI * (100.0 * t + 2000.0 * t * t)));
        }
        channel = samples.data();
        // The view points at this object's own channel member, which points into samples. A copied
        // Sweep would still refer to the original, and growing samples could leave channel
        // dangling, so tests build it in place and change values only.
        view.channels = &channel;
        view.length = frames;
        view.channelCount = 1;
    }
};

// The single-thread path: one task over every time position.
YBitmap RenderOnOneTask(YBitmapThreadProcessor& processor, const Sweep& sweep, double rate, int32_t w,
                        int32_t h) {
    YBitmap out(w, h);
    YBitmapThreadProcessor::Task task(processor);
    task.source = &sweep.view;
    task.sampleRate = rate;
    task.target = &out;
    task.firstColumn = 0;
    // The end is exclusive. Time runs down the height when orientation is set, so the whole
    // picture is then h positions instead of w.
    task.endColumn = processor.orientation ? h : w;
    processor.RunTask(task);
    return out;
}

} // namespace YBitmapThreadProcessorTestsDetail

using namespace YBitmapThreadProcessorTestsDetail;

// Sizes are powers of two that scale with the rate: 48000 gives 4096, and 768000, 16 times as
// much, just reaches the upper bound of 65536. Low rates stop at 256, while rates that are not
// positive and finite give 0.
TEST(YBitmapThreadProcessorTests, FFTSizeFollowsTheRateWithinBounds) {
    const struct {
        double rate;
        int32_t size;
    } cases[] = {{44100, 4096}, {22050, 2048}, {48000, 4096}, {96000, 8192}, {0, 0},        {-48000, 0},
                 {NAN, 0},      {INFINITY, 0}, {1000, 256},   {1, 256},      {1e12, 65536}, {768000, 65536}};
    for (const auto& c : cases) EXPECT_EQ(YBitmapThreadProcessor::FFTSizeForRate(c.rate), c.size) << c.rate;
}

TEST(YBitmapThreadProcessorTests, PaletteLevels) {
    YBitmapThreadProcessor processor;
    EXPECT_EQ(processor.ColourAt(0.0f), 0x00000000u);
    EXPECT_EQ(processor.ColourAt(-1.0f), 0x00000000u);
    EXPECT_EQ(processor.ColourAt(0.8f), 0xffffffffu);
    EXPECT_EQ(processor.ColourAt(1.0f), 0xffffffffu);
    // Half way: t = 128 between the third and the fourth colour.
    const uint32_t lower = 0xffbe6e00u, upper = 0xffffbe00u;
    // The weights add up to 255 but the sum is divided by 256, so a blend of two opaque colours
    // loses a little: alpha is 255 * 255 / 256 = 254, and the whole result is 0xfedd9500.
    uint32_t expected = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        expected |= ((((upper >> shift) & 0xFF) * 128 + ((lower >> shift) & 0xFF) * 127) / 256) << shift;
    }
    EXPECT_EQ(processor.ColourAt(0.5f), expected);
}

TEST(YBitmapThreadProcessorTests, ParallelRenderEqualsTheSingleThreadPath) {
    const double rate = 48000;
    Sweep sweep(48000, rate);
    for (bool vertical : {false, true}) {
        YBitmapThreadProcessor processor;
        processor.orientation = vertical;
        processor.viewStart = 0.1;
        processor.viewEnd = 0.9;
        processor.lastPosition = sweep.view.length - 1;
        // The time axis has 97 positions either way. As 97 is prime, it does not split evenly over
        // two or more workers unless there are 97.
        const int32_t w = vertical ? 40 : 97, h = vertical ? 97 : 40;
        YBitmap parallel(w, h);
        processor.Process(sweep.view, rate, parallel);
        const YBitmap single = RenderOnOneTask(processor, sweep, rate, w, h);
        int32_t differing = 0, coloured = 0;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                differing += parallel.At(x, y) != single.At(x, y);
                // Two blank pictures would also be equal, so pixels above the floor colour 0 are
                // counted as well.
                coloured += parallel.At(x, y) != 0;
            }
        }
        EXPECT_EQ(differing, 0) << vertical;
        // The sweep shows: neither all floor nor all top.
        EXPECT_GT(coloured, 0);
        EXPECT_LT(coloured, w * h);
    }
}

TEST(YBitmapThreadProcessorTests, NarrowBitmapAndOnePosition) {
    const double rate = 44100;
    Sweep sweep(20000, rate);
    YBitmapThreadProcessor processor;
    processor.lastPosition = sweep.view.length - 1;
    // Narrower than the worker list: one task a column, the others idle.
    YBitmap narrow(2, 64);
    processor.Process(sweep.view, rate, narrow);
    // Process returns only after its tasks have finished, including those that got no column.
    for (const auto& task : processor.workers) EXPECT_EQ(task->GetState(), YThreadPoolTask::kIdle);
    const YBitmap single = RenderOnOneTask(processor, sweep, rate, 2, 64);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(narrow.At(x, y), single.At(x, y));
    }
    // One time position draws the first position (the column starting at 0
    // is the first column of the wide render).
    YBitmap one(1, 64);
    // The range is now 10000 to 19999 for a single column. The wide render then starts and ends at
    // 10000, so a match shows that the lone column takes the first position, not the middle or the
    // end.
    processor.firstPosition = 10000;
    processor.Process(sweep.view, rate, one);
    YBitmap wide(3, 64);
    processor.lastPosition = 10000;
    processor.Process(sweep.view, rate, wide);
    for (int32_t y = 0; y < 64; ++y) EXPECT_EQ(one.At(0, y), wide.At(0, y));
}

TEST(YBitmapThreadProcessorTests, RefusedInput) {
    YBitmapThreadProcessor processor;
    Sweep sweep(4800, 48000);
    YBitmap empty;
    try {
        processor.Process(sweep.view, 48000, empty);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Bitmap is not initialized.");
    }
    // The bitmap is refused before any worker task is created.
    EXPECT_TRUE(processor.workers.empty());
    // No frames, or a rate of 0 or below: transparent black, nothing queued.
    YSampleChannels none;
    for (double rate : {48000.0, 0.0, -1.0, double(NAN)}) {
        YBitmap out(8, 8);
        // Each round has one thing wrong: the valid rate goes with the empty view, the bad rates
        // with the real sweep.
        processor.Process(rate == 48000.0 ? none : sweep.view, rate, out);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(out.At(x, y), 0u) << rate;
        }
    }
}

TEST(YBitmapThreadProcessorTests, SilenceAndEdgesReadAsFloor) {
    const double rate = 48000;
    Sweep sweep(48000, rate);
    // Overwriting in place keeps the storage, so the view stays valid.
    std::fill(sweep.samples.begin(), sweep.samples.end(), 0.0f);
    // A full-scale tone in the middle only; the columns at the very ends are
    // zero-padded frames of silence.
    for (int32_t i = 20000; i < 28000; ++i)
        sweep.samples[size_t(i)] = float(std::sin(2 * M_PI * 1000.0 * i / rate));
    YBitmapThreadProcessor processor;
    processor.lastPosition = sweep.view.length - 1;
    // Nine columns spread evenly over 48000 samples lie about 6000 apart, which puts column 4 near
    // 24000, inside the tone. A frame of 4096 samples at either end stays clear of it.
    YBitmap out(9, 32);
    processor.Process(sweep.view, rate, out);
    for (int32_t y = 0; y < 32; ++y) {
        EXPECT_EQ(out.At(0, y), 0u);
        EXPECT_EQ(out.At(8, y), 0u);
    }
    bool lit = false;
    for (int32_t y = 0; y < 32; ++y) lit |= out.At(4, y) != 0;
    EXPECT_TRUE(lit);
}

TEST(YBitmapThreadProcessorTests, BandMapperAveragesWideBandsAndInterpolatesNarrowOnes) {
    YLogBandMapper mapper;
    mapper.Setup(4096, 1024, 48000, 20, 20000);
    // In a flat spectrum both averaging and interpolating must return the same 2.0, whatever the
    // width of the band.
    std::vector<float> magnitudes(2048, 2.0f), bands(1024);
    mapper.Map(magnitudes.data(), bands.data());
    for (float v : bands) EXPECT_NEAR(v, 2.0f, 1e-5f);
    // A ramp: narrow low bands interpolate geometrically between bins.
    for (int32_t k = 0; k < 2048; ++k) magnitudes[size_t(k)] = float(k + 1);
    mapper.Map(magnitudes.data(), bands.data());
    for (int32_t i = 1; i < 1024; ++i) EXPECT_GE(bands[size_t(i)], bands[size_t(i - 1)] - 1e-4f) << i;
}
