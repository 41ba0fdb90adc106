// Proves the real-time promise of the host block: after set-up,
// YAudioPluginInterface::ProcessAudio (with the host-value and MIDI calls
// that an adapter makes on the same thread) neither allocates nor waits for
// a lock, at every block size up to the maximum, also while the editor
// registers and removes an analyzer. The allocations are counted by the
// replaced allocation functions of YAllocationCounter.cpp.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "plugin/core/YSignalCapture.h"
#include "runtime/YLock.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

namespace YRealtimeTestsDetail {

using YAllocationCounter::gCounting;
using YAllocationCounter::Watch;

struct Configuration {
    const char* name;
    int32_t oversamplingIndex; // 0 1x, 1 2x, 3 4x
    bool hq, agc, limiter, bypassed;
    int32_t latency;
    int32_t channelMode = YChannelModes::kLeftRight;
};

struct Counts {
    int64_t allocations = 0;
    uint64_t waits = 0;
    int64_t processed = 0;
    int32_t pieces = 0;
    int32_t factor = 1;
};

constexpr int32_t kMaxBlock = 1024;

// Runs every block size from 1 to kMaxBlock on a thread of its own, as a
// host's audio thread would: host values at two offsets (ramps), MIDI in and
// out, a signal that keeps the plug-in awake.
Counts RunAllBlockSizes(const Configuration& c) {
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    plugin->processingLatency.store(c.latency);
    plugin->GetConfiguration().midiThru = true;
    plugin->GetConfiguration().channelMode = c.channelMode;
    plugin->GetBuiltIns().switches.agc.store(c.agc);
    plugin->GetBuiltIns().switches.limiter.store(c.limiter);
    EXPECT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kMaxBlock));
    plugin->GetBuiltIns().hqOversampling.SetNormalizedChecked(c.hq ? 1.0 : 0.0);
    plugin->GetBuiltIns().oversamplingNormal.SetNormalizedChecked(c.oversamplingIndex / 14.0);
    plugin->SetBypass(c.bypassed);
    adapter.ApplyChannelCounts(false);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < kMaxBlock; ++i) adapter.Input(ch)[size_t(i)] = (i % 50 < 25 ? 0.5f : -0.5f);
    const int32_t gainRow = plugin->GetHostTable().GetParameterIndex(&plugin->gain);

    Counts counts;
    std::thread audio([&] {
        const uint8_t noteOn[4] = {0x90, 60, 100, 0};
        const uint8_t noteOff[4] = {0x80, 60, 0, 0};
        Watch watch;
        for (int32_t n = 1; n <= kMaxBlock; ++n) {
            if (gainRow >= 0) {
                plugin->SetParameterFromHost(0, gainRow, (n % 7) / 7.0);
                plugin->SetParameterFromHost(n / 2, gainRow, (n % 5) / 5.0);
            }
            plugin->ScheduleMIDIEvent(0, noteOn);
            plugin->ScheduleMIDIEvent(n - 1, noteOff);
            adapter.Process(n);
        }
        counts.allocations = watch.Allocations();
        counts.waits = watch.Waits();
    });
    audio.join();
    counts.processed = plugin->processedSamples.load();
    counts.pieces = plugin->pieces.load();
    counts.factor = plugin->GetOptions().oversamplingFactor;
    EXPECT_GE(gainRow, 0) << c.name;
    EXPECT_GT(adapter.midiOut.Count(), 0) << c.name;
    return counts;
}

// A gain plug-in that captures its input for the analyzer of slot 0 after
// every block, as a module with an analyzer display does.
class CapturingPlugin : public YTestGainPlugin {
public:
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override {
        YTestGainPlugin::ProcessBasicPlugin(inputs, outputs, n);
        if (YSignalCapture* capture = Context().capture.get())
            capture->Capture(0, inputs, configuration.processingChannelCount, n);
    }
};

// The real analyzer, counting what it is fed.
struct CountingAnalyzer : YSpectrumAnalyzer {
    void FeedInput(const float* const* channels, int32_t n, int32_t count, int32_t input) noexcept override {
        samples += n;
        YSpectrumAnalyzer::FeedInput(channels, n, count, input);
    }
    int64_t samples = 0;
};

// The editor's side: the analyzer goes into slot 0 and the holder on, or the
// holder off and the slot empty.
void Register(YAnalyzerHolder& holder, CountingAnalyzer* analyzer) {
    if (!analyzer) holder.SetActive(false);
    {
        YScopedLock hold(holder.GetLock());
        holder.GetSlot(0).analyzer = analyzer;
    }
    if (analyzer) holder.SetActive(true);
}

} // namespace YRealtimeTestsDetail

TEST(YRealtimeTests, TheWatchSeesAllocationsAndLockWaits) {
    using namespace YRealtimeTestsDetail;
    YCriticalSection lock;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        lock.Acquire(true);
        held.store(true);
        while (!release.load()) std::this_thread::yield();
        lock.Release();
    });
    while (!held.load()) std::this_thread::yield();
    int64_t allocations = 0;
    uint64_t waits = 0;
    std::thread waiter([&] {
        Watch watch;
        std::vector<int>* allocated = new std::vector<int>(3);
        delete allocated;
        // The holder lets go well after this thread has found the lock taken,
        // even on a loaded machine.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            release.store(true);
        });
        lock.Acquire(true);
        lock.Release();
        allocations = watch.Allocations();
        waits = watch.Waits();
        gCounting = false;
        releaser.join();
    });
    waiter.join();
    holder.join();
    // The vector, its storage and the releasing thread's state.
    EXPECT_GE(allocations, 2);
    EXPECT_EQ(waits, 1u);
}

TEST(YRealtimeTests, ProcessAudioNeitherAllocatesNorWaitsAtAnyBlockSize) {
    using namespace YRealtimeTestsDetail;
    for (const Configuration& c :
         {Configuration{"plain", 0, true, false, false, false, 0},
          Configuration{"latency, AGC and limiter", 0, true, true, true, false, 300},
          Configuration{"4x linear phase", 3, true, false, false, false, 0},
          Configuration{"2x recursive with latency", 1, false, true, true, false, 64},
          Configuration{"bypassed with latency", 0, true, false, false, true, 200},
          Configuration{"mid alone with latency", 1, true, false, false, false, 100, YChannelModes::kMono}}) {
        const Counts counts = RunAllBlockSizes(c);
        EXPECT_EQ(counts.allocations, 0) << c.name;
        EXPECT_EQ(counts.waits, 0u) << c.name;
        if (!c.bypassed) {
            // Every sample ran at the oversampled rate, and the ramps' points
            // cut blocks into more chunks than there were blocks.
            const int32_t factors[] = {1, 2, 3, 4};
            EXPECT_EQ(counts.factor, factors[c.oversamplingIndex]) << c.name;
            EXPECT_EQ(counts.processed, int64_t(counts.factor) * kMaxBlock * (kMaxBlock + 1) / 2) << c.name;
            EXPECT_GT(counts.pieces, kMaxBlock) << c.name;
        }
    }
}

TEST(YRealtimeTests, AnAnalyzerComingAndGoingWhileBlocksRunCostsTheAudioThreadNothing) {
    using namespace YRealtimeTestsDetail;
    YTestHostAdapter adapter;
    auto* plugin = new CapturingPlugin;
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kMaxBlock));
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < kMaxBlock; ++i) adapter.Input(ch)[size_t(i)] = (i % 50 < 25 ? 0.5f : -0.5f);
    YSignalCapture* capture = plugin->Context().capture.get();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->GetCapacity(), 0) << "no analyzer, no capture buffers";
    CountingAnalyzer analyzer;
    analyzer.enableWhenHidden = true;
    analyzer.Setup(48000.0, true);
    YAnalyzerHolder& holder = plugin->GetAnalyzers();

    std::atomic<bool> done{false}, swapping{false};
    int64_t allocations = -1;
    uint64_t waits = 0;
    std::thread audio([&] {
        // Blocks start only once the UI thread swaps buffers, so the two overlap.
        while (!swapping.load()) std::this_thread::yield();
        Watch watch;
        for (int32_t n = 1; n <= kMaxBlock; ++n) adapter.Process(n);
        allocations = watch.Allocations();
        waits = watch.Waits();
        done.store(true);
    });
    // Meanwhile the capture's buffers are made and freed over and over.
    int32_t rounds = 0;
    while (!done.load()) {
        Register(holder, &analyzer);
        std::this_thread::yield();
        Register(holder, nullptr);
        ++rounds;
        swapping.store(true);
    }
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(capture->GetCapacity(), 0);

    // Registered, the analyzer gets the next block whole.
    Register(holder, &analyzer);
    EXPECT_EQ(capture->GetCapacity(), plugin->GetProcessingBlockLimit());
    const int64_t before = analyzer.samples;
    adapter.Process(256);
    EXPECT_EQ(analyzer.samples - before, 256);
    // Enough blocks for a whole frame of 4096: the analysis itself ran.
    const uint64_t frames = analyzer.GetInput(0).GetFrameCount();
    for (int32_t i = 0; i < 16; ++i) adapter.Process(256);
    EXPECT_GT(analyzer.GetInput(0).GetFrameCount(), frames);
    Register(holder, nullptr);
}
