#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "plugin/core/YSignalCapture.h"

namespace YSignalCaptureTestsDetail {

// An analyzer that lists which buffer array reached which input.
struct RecordingAnalyzer : YSpectrumAnalyzer {
    struct Fed {
        int32_t source;
        const float* const* buffers;
        int32_t n;
        int32_t channels;
    };
    void FeedInput(const float* const* buffers, int32_t n, int32_t channels,
                   int32_t input) noexcept override {
        fed.push_back(Fed{input, buffers, n, channels});
    }
    std::vector<Fed> fed;
};

// The tuner's tracker or analyser with frames of 4 samples, counting them
// and keeping the first sample of the last.
template <class Base> struct Counting : Base {
    Counting() {
        this->frameSize = 4;
        this->overlap = 0;
        this->Prepare();
    }
    void OnFrame(int32_t, const float* frame) noexcept override {
        calls++;
        first = frame[0];
    }
    int calls = 0;
    float first = 0;
};
using CountingTracker = Counting<YTunerPitchTracker>;
using CountingAnalyzer = Counting<YPolyTunerAnalyzer>;

// Whether another thread finds the lock free.
bool FreeElsewhere(YCriticalSection& lock) {
    bool free = false;
    std::thread([&] {
        free = lock.Acquire(false, 1);
        if (free) lock.Release(1);
    }).join();
    return free;
}

// Holds a lock on another thread until released, so that the audio
// thread's attempts fail.
class HeldElsewhere {
public:
    explicit HeldElsewhere(YCriticalSection& lock)
        : holder([this, &lock] {
              lock.Acquire(true, 1);
              held = true;
              while (!release) std::this_thread::yield();
              lock.Release(1);
          }) {
        while (!held) std::this_thread::yield();
    }
    ~HeldElsewhere() {
        release = true;
        holder.join();
    }

private:
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder;
};

TEST(YSignalCaptureTests, CaptureAppendsUntilTheSlotIsFull) {
    YSignalCapture capture;
    capture.Prepare(2, 8);
    const float left[5] = {1, 2, 3, 4, 5};
    const float* one[1] = {left};
    // One channel given for two: the second is captured as silence.
    capture.Capture(3, one, 1, 5);
    capture.Capture(3, one, 1, 5);
    capture.Capture(-1, one, 1, 5);
    capture.Capture(16, one, 1, 5);
    YSignalCapture::Slot& slot = capture.GetSlot(3);
    ASSERT_EQ(slot.sampleCount, 8);
    const std::vector<float> expected{1, 2, 3, 4, 5, 1, 2, 3};
    for (int32_t i = 0; i < 8; i++) {
        EXPECT_EQ(slot.channels[0][i], expected[size_t(i)]) << i;
        EXPECT_EQ(slot.channels[1][i], 0) << i;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slot.channels[1].Data()) % 32, 0u);
    for (int32_t i = 0; i < YSignalCapture::kSlotCount; i++) {
        if (i == 3) continue;
        EXPECT_EQ(capture.GetSlot(i).sampleCount, 0) << i;
    }
}

TEST(YSignalCaptureTests, BuffersExistOnlyWhileAnActiveHolderReads) {
    YSignalCapture capture;
    capture.SetSize(2, 64);
    EXPECT_EQ(capture.GetCapacity(), 0) << "no reader, no buffers";
    const float left[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float* one[1] = {left};
    capture.Capture(0, one, 1, 8);
    EXPECT_EQ(capture.GetSlot(0).sampleCount, 0);

    YAnalyzerHolder first, second;
    first.UseCapture(&capture);
    second.UseCapture(&capture);
    first.SetActive(true);
    first.SetActive(true);
    EXPECT_EQ(capture.GetChannelCount(), 2);
    EXPECT_EQ(capture.GetCapacity(), 64);
    capture.Capture(0, one, 1, 8);
    EXPECT_EQ(capture.GetSlot(0).sampleCount, 8);
    // A new size from the set-up remakes them and empties the slots.
    capture.SetSize(1, 32);
    EXPECT_EQ(capture.GetChannelCount(), 1);
    EXPECT_EQ(capture.GetCapacity(), 32);
    EXPECT_EQ(capture.GetSlot(0).sampleCount, 0);

    // They go with the last active holder.
    second.SetActive(true);
    first.SetActive(false);
    EXPECT_EQ(capture.GetCapacity(), 32);
    second.SetActive(false);
    second.SetActive(false);
    EXPECT_EQ(capture.GetCapacity(), 0);
    EXPECT_EQ(capture.GetSlot(0).channels.Count(), 0);

    // An active holder given another capture reads that one instead.
    YSignalCapture other;
    other.SetSize(2, 16);
    first.SetActive(true);
    first.UseCapture(&other);
    EXPECT_EQ(capture.GetCapacity(), 0);
    EXPECT_EQ(other.GetCapacity(), 16);
    first.SetActive(false);
    EXPECT_EQ(other.GetCapacity(), 0);
}

TEST(YSignalCaptureTests, SourceAndCapabilitiesChooseTheFeed) {
    // Rows: neither bit, both bits, input only, side-chain only; columns:
    // "Source" 0 to 5. Signals: a input, b output, c side-chain.
    const int32_t expectedModes[4][6] = {
        {1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5}, {0, 1, 3, 3, 3, 3}, {1, 2, 5, 1, 1, 1}};
    const float a0 = 0, b0 = 0, c0 = 0;
    const float* a[1] = {&a0};
    const float* b[1] = {&b0};
    const float* c[1] = {&c0};
    using Fed = std::vector<std::pair<int32_t, const float* const*>>;
    const Fed feeds[6] = {{{-1, a}},        {{-1, b}},        {{-1, c}},
                          {{0, a}, {1, b}}, {{0, a}, {1, c}}, {{0, b}, {1, c}}};
    for (int32_t row = 0; row < 4; row++) {
        for (int32_t source = 0; source < 6; source++) {
            RecordingAnalyzer analyzer;
            analyzer.enableWhenHidden = true;
            analyzer.flags = uint8_t((row == 1 || row == 2 ? YSpectrumAnalyzer::kInputSource : 0) |
                                     (row == 1 || row == 3 ? YSpectrumAnalyzer::kSideChainSource : 0));
            analyzer.source = source;
            const int32_t mode = expectedModes[row][source];
            EXPECT_EQ(analyzer.GetSignalRoute(), mode) << row << " " << source;
            analyzer.FeedSignals(a, b, c, 7, 1);
            Fed fed;
            for (const auto& f : analyzer.fed) fed.emplace_back(f.source, f.buffers);
            EXPECT_EQ(fed, feeds[mode]) << row << " " << source;
        }
    }
    // A "Source" outside the list reads as 0.
    RecordingAnalyzer analyzer;
    analyzer.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
    analyzer.source = 9;
    EXPECT_EQ(analyzer.GetSignalRoute(), 0);
}

TEST(YSignalCaptureTests, OnlyAnAnalyzerThatIsShownOrAlwaysOnTakesInput) {
    struct Case {
        const char* label;
        bool enableWhenHidden, shown;
        int32_t displays;
        bool freeze, fed;
    };
    for (const Case& c : {Case{"hidden", false, false, 1, false, false},
                          Case{"hidden, always on, frozen", true, false, 0, true, true},
                          Case{"shown", false, true, 1, false, true},
                          Case{"shown without a display", false, true, 0, false, false},
                          Case{"shown and frozen", false, true, 1, true, false}}) {
        RecordingAnalyzer analyzer;
        analyzer.enableWhenHidden = c.enableWhenHidden;
        analyzer.active = c.shown;
        analyzer.editorCount = c.displays;
        analyzer.freeze = c.freeze;
        const float x = 0;
        const float* buffers[1] = {&x};
        analyzer.FeedSignals(buffers, buffers, buffers, 1, 1);
        EXPECT_EQ(!analyzer.fed.empty(), c.fed) << c.label;
    }

    // While the editor holds the analyzer's lock the block is left out.
    RecordingAnalyzer analyzer;
    analyzer.enableWhenHidden = true;
    const float x = 0;
    const float* buffers[1] = {&x};
    {
        HeldElsewhere editor(analyzer.GetFeedLock());
        EXPECT_FALSE(analyzer.FeedSignals(buffers, buffers, buffers, 1, 1));
    }
    EXPECT_TRUE(analyzer.fed.empty());
    EXPECT_EQ(analyzer.GetMissedBlocks(), 1u);
}

TEST(YSignalCaptureTests, EveryFedBlockLeavesTheFeedLockFree) {
    // Inputs cannot throw (the feed is noexcept); what remains to prove is
    // that each block lets go of the lock, with two inputs fed as well.
    RecordingAnalyzer analyzer;
    analyzer.enableWhenHidden = true;
    analyzer.flags = YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kSideChainSource;
    const float x = 0;
    const float* buffers[1] = {&x};
    for (int32_t source : {0, 4}) {
        analyzer.source = source;
        EXPECT_TRUE(analyzer.FeedSignals(buffers, buffers, buffers, 1, 1));
    }
    EXPECT_EQ(analyzer.fed.size(), 3u);
    EXPECT_EQ(analyzer.GetMissedBlocks(), 0u);
    EXPECT_TRUE(FreeElsewhere(analyzer.GetFeedLock()));
}

TEST(YSignalCaptureTests, TunerSwitchesChooseTheFrameProcessors) {
    struct Case {
        bool tuner, poly;
        uint8_t options;
        int tunerCalls, polyCalls;
    };
    for (const Case& c : {Case{false, false, YTunerAnalysis::kPolyOption, 0, 0}, Case{true, false, 0, 1, 0},
                          Case{false, true, 0, 0, 1}, Case{true, false, YTunerAnalysis::kPolyOption, 1, 1}}) {
        CountingTracker tuner;
        CountingAnalyzer poly;
        YTunerAnalysis analysis(&tuner, &poly);
        analysis.tunerEnabled = c.tuner;
        analysis.polyTunerEnabled = c.poly;
        analysis.options = c.options;
        const float x[4] = {};
        analysis.Feed(x, 4);
        EXPECT_EQ(tuner.calls, c.tunerCalls) << c.tuner << c.poly << int(c.options);
        EXPECT_EQ(poly.calls, c.polyCalls) << c.tuner << c.poly << int(c.options);
    }
}

TEST(YSignalCaptureTests, ABusyTunerLockSkipsOnlyTheTuner) {
    // Frame processors cannot throw (Process is noexcept); the lock is what
    // can still keep a block from the tuner.
    CountingTracker tuner;
    CountingAnalyzer poly;
    YTunerAnalysis analysis(&tuner, &poly);
    analysis.tunerEnabled = true;
    analysis.polyTunerEnabled = true;
    const float x[4] = {};
    {
        HeldElsewhere editor(tuner.Lock);
        analysis.Feed(x, 4);
    }
    EXPECT_EQ(tuner.calls, 0);
    EXPECT_EQ(poly.calls, 1);
    EXPECT_EQ(analysis.missedBlocks.load(), 1u);
    analysis.Feed(x, 4);
    EXPECT_EQ(tuner.calls, 1);
    EXPECT_EQ(analysis.failedBlocks.load(), 0u);
    EXPECT_TRUE(FreeElsewhere(tuner.Lock));
}

TEST(YSignalCaptureTests, FeedingHandsEachSlotToItsReadersAndEmptiesTheSlots) {
    YSignalCapture capture;
    capture.Prepare(2, 64);
    float left[16] = {}, right[16] = {};
    left[12] = 0.75f;
    const float* channels[2] = {left, right};
    for (int32_t slot : {0, 2, 5}) capture.Capture(slot, channels, 2, 16);

    RecordingAnalyzer analyzer;
    analyzer.enableWhenHidden = true;
    CountingTracker tuner;
    YTunerAnalysis analysis(&tuner, nullptr);
    analysis.tunerEnabled = true;
    YAnalyzerHolder holder;
    holder.GetSlot(2).analyzer = &analyzer;
    holder.GetSlot(2).tuner = &analysis;
    // A reader of an empty slot gets nothing.
    RecordingAnalyzer idle;
    idle.enableWhenHidden = true;
    holder.GetSlot(3).analyzer = &idle;

    // Inactive: nothing is fed, but the captured blocks go.
    EXPECT_FALSE(holder.FeedAnalyzers(capture, 2));
    EXPECT_TRUE(analyzer.fed.empty());
    EXPECT_EQ(capture.GetSlot(2).sampleCount, 0);

    holder.SetActive(true);
    capture.Capture(2, channels, 2, 16);
    capture.Capture(2, channels, 2, 16);
    EXPECT_TRUE(holder.FeedAnalyzers(capture, 1));
    ASSERT_EQ(analyzer.fed.size(), 1u);
    EXPECT_EQ(analyzer.fed[0].n, 32);
    EXPECT_EQ(analyzer.fed[0].channels, 1);
    EXPECT_EQ(analyzer.fed[0].buffers[0], capture.GetSlot(2).channels[0].Data());
    // 32 samples of the first channel: 8 frames, the last starting at the marked sample.
    EXPECT_EQ(tuner.calls, 8);
    EXPECT_EQ(tuner.first, 0.75f);
    EXPECT_TRUE(idle.fed.empty());
    for (int32_t i = 0; i < YSignalCapture::kSlotCount; i++)
        EXPECT_EQ(capture.GetSlot(i).sampleCount, 0) << i;

    // While the editor changes the readers, the block is dropped.
    capture.Capture(2, channels, 2, 16);
    {
        HeldElsewhere editor(holder.GetLock());
        EXPECT_FALSE(holder.FeedAnalyzers(capture, 2));
    }
    EXPECT_EQ(analyzer.fed.size(), 1u);
    EXPECT_EQ(capture.GetSlot(2).sampleCount, 0);
}

} // namespace YSignalCaptureTestsDetail
