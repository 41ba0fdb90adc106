// Proves that the frame processors of the DSP blocks (pitch tracker,
// overlap-add processor, spectral splitter in both modes) neither allocate
// nor wait for a lock on the audio thread once set up, for blocks of 1 to 64
// samples and a sparse set up to 4096.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "dsp/YOverlapAddProcessor.h"
#include "dsp/YPitchDetector.h"
#include "dsp/YSpectralSplitter.h"
#include "testing/YAllocationCounter.h"

namespace YFrameRealtimeTestsDetail {

using YAllocationCounter::SparseBlockSizes;
using YAllocationCounter::Watch;

constexpr int32_t kMaxBlock = 4096;

// Copies each frame's spectrum through.
class PassThrough : public YOverlapAddProcessor {
protected:
    // Called from within Process on the audio thread, so this body must not allocate or lock
    // either, or the test would count it.
    void ProcessFrame(float* const* frames, float* const* spectra, int32_t n) noexcept override {
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) spectra[c][i] = frames[c][i];
    }
};

// A 220 Hz sine at 48 kHz with a peak of 0.5. The buffer holds about 18.8 periods, and each block
// reads it from the start again, so the phase jumps between blocks.
std::vector<float> Tone() {
    std::vector<float> x(kMaxBlock);
    for (int32_t i = 0; i < kMaxBlock; ++i)
        x[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * 220.0 * i / 48000.0));
    return x;
}

// Shared by both splitters, which differ in mode alone. The channel count has to match the two
// pointers passed to ProcessBand, and maxBlockSize has to cover the largest n.
YSpectralSplitterSettings SplitterSettings(int32_t mode) {
    YSpectralSplitterSettings s;
    s.mode = mode;
    s.channels = 2;
    s.bands = 3;
    s.frameSize = 512;
    // Two edges part the three bands.
    s.edgeLevels = {-40.0, -10.0};
    s.sharpness = 0.0;
    s.tilt = 3.0;
    s.smoothing = 3;
    s.maxBlockSize = kMaxBlock;
    return s;
}

TEST(YFrameRealtimeTests, FrameProcessorsNeverAllocateOrWait) {
    YPitchTracker tracker;
    tracker.frameSize = 1024;
    tracker.overlap = 0.5;
    tracker.detector.threshold = 0.001;
    tracker.detector.harmonicCount = 8;
    tracker.Setup(48000.0);

    PassThrough overlapAdd;
    overlapAdd.frameSize = 256;
    overlapAdd.channels = 2;
    overlapAdd.Configure();
    overlapAdd.Reset();

    YSpectralSplitter byLevel, byTransient;
    byLevel.Configure(SplitterSettings(0));
    byLevel.Reset();
    byTransient.Configure(SplitterSettings(1));
    byTransient.Reset();

    // The tone, the outputs and the size list are vectors and allocate, so they are made before
    // the watch begins.
    const std::vector<float> tone = Tone();
    std::vector<std::vector<float>> out(2, std::vector<float>(kMaxBlock));
    const std::vector<int32_t> sizes = SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        Watch watch;
        // Both channels read the same tone, which is const and so stays intact for every processor
        // and size.
        const float* inputs[2] = {tone.data(), tone.data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        for (int32_t n : sizes) {
            tracker.Process(tone.data(), n);
            overlapAdd.Process(inputs, outputs, n);
            // The braced list of pointers takes no heap memory, so the loop itself adds nothing to
            // the count. Each band is asked for with the same input and n, and all write to the
            // same outputs, whose content is not checked.
            for (YSpectralSplitter* splitter : {&byLevel, &byTransient})
                for (int32_t band = 0; band < 3; ++band) splitter->ProcessBand(band, inputs, outputs, n);
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // Guards against an empty pass: a tracker that never completed a frame would not allocate
    // either. Any pitch from 215 to 225 Hz is accepted.
    EXPECT_NEAR(tracker.detector.pitch, 220.0, 5.0) << "the frames reached the detector";
}

} // namespace YFrameRealtimeTestsDetail
