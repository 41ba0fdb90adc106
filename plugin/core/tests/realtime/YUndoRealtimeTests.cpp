// Proves that what the audio thread does for undo and for the analyzers (a
// recorded parameter change, a signal capture, the analyzer feed) makes no
// heap allocation. The counting allocation functions are those of
// YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "parameters/YAutomatable.h"
#include "plugin/core/YSignalCapture.h"
#include "plugin/core/YUndoHistory.h"
#include "testing/YAllocationCounter.h"

namespace YUndoRealtimeTestsDetail {

// A client without parameters: the audio thread only reads its clock.
struct Client : YUndoClient {
    int32_t GetUndoEntryCount() const override { return 0; }
    YAutomatable* GetUndoParameter(int32_t) const override { return nullptr; }
    double GetUndoLastValue(int32_t) const override { return 0; }
    void SetUndoLastValue(int32_t, double) override {}
    void SendUndoAutomation(int32_t, double) override {}
    void StoreUndoSettings(YXMLStore&) override {}
    YLock& GetUndoProcessingLock() override { return processing; }
    YLock& GetUndoRampLock() override { return ramp; }
    void ApplyPendingEditorSize() override {}
    void SetUndoButtonsEnabled(bool, bool) override {}
    uint32_t GetUndoClock() const override { return 1000; }
    YRWLock processing;
    YRWLock ramp;
};

// The real analyzer, counting what it is fed.
struct Analyzer : YSpectrumAnalyzer {
    void FeedInput(const float* const* channels, int32_t n, int32_t count, int32_t input) noexcept override {
        samples += n;
        YSpectrumAnalyzer::FeedInput(channels, n, count, input);
    }
    int64_t samples = 0;
};

// The real tracker and string analyser at 48 kHz, counting their frames.
template <class Base> struct Tuner : Base {
    Tuner() { this->SetSampleRate(48000.0); }
    void OnFrame(int32_t n, const float* frame) noexcept override {
        frames++;
        Base::OnFrame(n, frame);
    }
    // The frames that samples fed make.
    int64_t Expected(int64_t samples) const {
        const int64_t hop = this->frameSize - this->overlapSamples;
        return samples < this->frameSize ? 0 : (samples - this->frameSize) / hop + 1;
    }
    int64_t frames = 0;
};

TEST(YUndoRealtimeTests, AudioThreadUndoAndAnalyzerWorkNeverAllocates) {
    Client client;
    YPluginUndo undo(client, 256);
    undo.SetSuppression(0);
    YSignalCapture capture;
    capture.Prepare(2, 4096);
    Analyzer analyzer;
    analyzer.enableWhenHidden = true;
    analyzer.flags = YSpectrumAnalyzer::kInputSource;
    analyzer.source = 2;
    analyzer.Setup(48000.0, true);
    Tuner<YTunerPitchTracker> tuner;
    Tuner<YPolyTunerAnalyzer> poly;
    YTunerAnalysis tunerAnalysis(&tuner, &poly);
    tunerAnalysis.tunerEnabled = true;
    tunerAnalysis.polyTunerEnabled = true;
    YAnalyzerHolder holder;
    holder.SetActive(true);
    holder.GetSlot(0).analyzer = &analyzer;
    holder.GetSlot(1).tuner = &tunerAnalysis;
    std::vector<float> left(1024, 0.5f), right(1024, -0.5f);
    const float* channels[2] = {left.data(), right.data()};

    int64_t allocations = -1;
    std::thread audio([&] {
        using namespace YAllocationCounter;
        undo.MarkAudioThread();
        const int64_t before = gAllocations.load();
        gCounting = true;
        for (int32_t n = 1; n <= 1024; n++) {
            // More changes than the ring holds: the overflow is dropped, not grown.
            undo.UndoStore(n % 7, 0.25);
            capture.Capture(0, channels, 2, n);
            capture.Capture(1, channels, 2, n);
            holder.FeedAnalyzers(capture, 2);
        }
        gCounting = false;
        allocations = gAllocations.load() - before;
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(undo.GetDroppedChangeCount(), 1024u - 256u);
    // Two sources, one after the other, for every block.
    EXPECT_EQ(analyzer.samples, 2 * 1024 * 1025 / 2);
    EXPECT_GT(tuner.frames, 100);
    EXPECT_EQ(tuner.frames, tuner.Expected(1024 * 1025 / 2));
    EXPECT_EQ(poly.frames, poly.Expected(1024 * 1025 / 2));
    undo.ProcessPendingChanges();
    EXPECT_EQ(undo.GetHistory().GetCount(), 1);
}

} // namespace YUndoRealtimeTestsDetail
