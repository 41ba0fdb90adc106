/*
 * Drives a frame processor through a recording subclass and checks when frames complete, what the
 * hooks receive and which settings produce no frames. The processor calls the hooks from inside
 * Process, so a test feeds samples and then reads the vectors that the hooks filled. Settings come
 * first, then Prepare, then Reset, then Process; the last test leaves out steps of that order on
 * purpose.
 */
#include "dsp/YFrameProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace YFrameProcessorTestsDetail {

// Records when each frame completes and what the hooks saw.
class Recorder : public YFrameProcessor {
public:
    // The number of each frame, in order.
    std::vector<int64_t> completed;
    // These keep the first frame alone: a hook fills its vector while it is empty and leaves it as
    // it is on later frames.
    std::vector<float> firstRaw, firstWindowed, firstSpectrum;

protected:
    void OnFrame(int32_t n, const float* f) noexcept override {
        // The increment comes first, so the first frame is recorded as 1.
        completed.push_back(int64_t(++frames));
        if (firstRaw.empty()) firstRaw.assign(f, f + n);
    }
    void OnWindowedFrame(int32_t n, const float* f) noexcept override {
        if (firstWindowed.empty()) firstWindowed.assign(f, f + n);
    }
    void OnSpectrum(int32_t n, const float* s) noexcept override {
        if (firstSpectrum.empty()) firstSpectrum.assign(s, s + n);
    }

private:
    int32_t frames = 0;
};

// Counts frames sample by sample, so their ends are exact.
std::vector<int64_t> FrameEnds(int32_t size, double overlap, int32_t samples) {
    Recorder r;
    r.frameSize = size;
    r.overlap = overlap;
    r.Prepare();
    r.Reset();
    std::vector<int64_t> ends;
    std::vector<float> one(1, 0.5f);
    for (int32_t i = 1; i <= samples; ++i) {
        // One sample can complete at most one frame here, so a grown count means that a frame
        // ended on sample i. As i starts at 1, an entry of 8 means "after eight samples".
        const std::size_t before = r.completed.size();
        r.Process(one.data(), 1);
        if (r.completed.size() != before) ends.push_back(i);
    }
    return ends;
}

} // namespace YFrameProcessorTestsDetail

TEST(YFrameProcessorTests, FramesStartOneHopApart) {
    using namespace YFrameProcessorTestsDetail;
    struct Case {
        int32_t size;
        double overlap;
        int32_t samples;
        std::vector<int64_t> ends;
        int32_t overlapSamples;
    };
    // The first frame needs a full frameSize of samples, later ones a hop of size minus overlap:
    // 16 at 0.5 keeps 8, so frames end at 16, 24, 32. An overlap of 1.0 is held to 1023 of 1024
    // samples, since a hop of 0 would not advance.
    for (const Case& c :
         {Case{8, 0.875, 12, {8, 9, 10, 11, 12}, 7}, Case{8, 0.0, 24, {8, 16, 24}, 0},
          Case{16, 0.5, 40, {16, 24, 32, 40}, 8}, Case{1024, 1.0, 1027, {1024, 1025, 1026, 1027}, 1023}}) {
        EXPECT_EQ(FrameEnds(c.size, c.overlap, c.samples), c.ends) << c.size << " " << c.overlap;
        Recorder r;
        r.frameSize = c.size;
        r.overlap = c.overlap;
        r.Prepare();
        EXPECT_EQ(r.overlapSamples, c.overlapSamples);
    }
}

TEST(YFrameProcessorTests, ABlockOf3000SamplesCompletesSixteenFrames) {
    using namespace YFrameProcessorTestsDetail;
    Recorder r;
    r.frameSize = 1024;
    r.Prepare();
    r.Reset();
    std::vector<float> input(3000, 0.25f);
    r.Process(input.data(), 3000);
    // The overlap stays at its default, and the counts fit a hop of 128: frames end at 1024 +
    // 128k, the sixteenth at 2944. The remaining 56 samples join the 896 kept for overlap, which
    // gives the fill of 952.
    EXPECT_EQ(r.completed.size(), 16u);
    EXPECT_EQ(r.GetFill(), 952);
}

TEST(YFrameProcessorTests, HooksSeeTheRawWindowedAndTransformedFrame) {
    using namespace YFrameProcessorTestsDetail;
    constexpr int32_t n = 16;
    Recorder r;
    r.frameSize = n;
    r.overlap = 0.5;
    r.Prepare();
    r.Reset();
    std::vector<float> input(n);
    for (int32_t i = 0; i < n; ++i) input[std::size_t(i)] = float(i + 1);
    r.Process(input.data(), n);
    ASSERT_EQ(r.firstRaw, input);
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // The divisor n - 1 makes the window symmetric, with zeros at both i = 0 and i = 15; a
        // divisor of n would leave the last sample above zero.
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        EXPECT_NEAR(r.firstWindowed[std::size_t(i)], (i + 1) * w, 1e-5) << i;
        sum += (i + 1) * w;
    }
    // The sum is compared without a division by n, so the transform has to be unscaled.
    EXPECT_NEAR(r.firstSpectrum[0], sum, 1e-4) << "element 0 holds the 0 Hz value";
}

TEST(YFrameProcessorTests, ProcessBeforePrepareOrBelowTwoSamplesReturnsAtOnce) {
    using namespace YFrameProcessorTestsDetail;
    for (int32_t size : {0, 1, 2}) {
        Recorder r;
        r.frameSize = size;
        if (size == 2) r.frameSize = 256; // set but never prepared
        std::vector<float> input(64, 1.0f);
        r.Process(input.data(), 64);
        EXPECT_TRUE(r.completed.empty()) << size;
        EXPECT_EQ(r.GetFill(), 0) << size;
    }
    // Here Prepare does run, so the size of 1 alone has to keep frames from completing; in the
    // loop the absent Prepare would be reason enough.
    Recorder one;
    one.frameSize = 1;
    one.Prepare();
    std::vector<float> input(64, 1.0f);
    one.Process(input.data(), 64);
    EXPECT_TRUE(one.completed.empty());
}
