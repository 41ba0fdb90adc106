// The product's state saved and loaded on the UI thread while a host's audio
// thread runs blocks at the pace of 48 kHz, measured by the blocks that pass
// unprocessed (label "threads": they also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "plugin/midi/YMultiParameter.h"
#include "product/CustomPlugin.h"
#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

namespace CustomPluginStateThreadTestsDetail {

constexpr int32_t kProductBlock = 512;

void Quiet(const YString&) {}

struct ProductHost {
    ProductHost() {
        previous = SetWarningBoxHook(&Quiet);
        YPluginCreationInfo info;
        info.productName = YString::ConstructAnsi("OstrelCompressor");
        info.category = YString::ConstructAnsi("Dynamics");
        plugin = CreateCustomPlugin(info);
        EXPECT_TRUE(host.Start(plugin, 48000, 2, 2, kProductBlock));
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kProductBlock; ++i)
                host.Input(c)[size_t(i)] = 0.3f * float(std::sin(0.05 * i + c));
    }
    ~ProductHost() { SetWarningBoxHook(previous); }
    std::vector<uint8_t> SaveChunk() {
        YMemoryStream chunk;
        EXPECT_TRUE(host.SaveSettingsChunk(chunk));
        return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.GetSize());
    }
    int64_t DryBlocks() { return plugin->GetBlockRoad().dryBlockFade.GetDryBlockCount(); }

    YWarningBoxHook previous = nullptr;
    YTestHostAdapter host;
    CustomPlugin* plugin = nullptr;
};

// One block at the host's pace, for the tests' audio thread; keeps the
// longest run of unprocessed blocks one after another.
struct PacedBlocks {
    explicit PacedBlocks(ProductHost& host) : p(host) {}
    void operator()(int32_t) {
        const int64_t before = p.DryBlocks();
        p.host.Process(kProductBlock);
        run = p.DryBlocks() != before ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
        next += std::chrono::microseconds(kProductBlock * 1000000 / 48000);
        std::this_thread::sleep_until(next);
    }

    ProductHost& p;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    int32_t run = 0;
    int32_t longestRun = 0;
};

} // namespace CustomPluginStateThreadTestsDetail

using namespace CustomPluginStateThreadTestsDetail;

TEST(CustomPluginStateThreadTests, SavesAndLoadsLeaveTheAudioProcessed) {
    ProductHost p;
    const std::vector<uint8_t> first = p.SaveChunk();
    YMultiParameter& gainIn = *p.plugin->GetMultiParameters().Get(0);
    gainIn.GetValueParameter().Member().SetValue(0.7);
    gainIn.GetValueParameter().SetCurrentValue(0.7);
    gainIn.Refresh();
    gainIn.ApplyToLinks(false, true);
    const std::vector<uint8_t> second = p.SaveChunk();

    PacedBlocks paced(p);
    YAudioThread audio(std::ref(paced));
    audio.WaitForBlocks(1);

    // Back-to-back saves, as autosave and a host's undo snapshots make them.
    const auto savesEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int32_t saves = 0;
    for (; std::chrono::steady_clock::now() < savesEnd; ++saves) p.SaveChunk();
    const int64_t dryAfterSaves = p.DryBlocks();

    // Loads between two ordinary states.
    constexpr int32_t kLoads = 30;
    for (int32_t i = 0; i < kLoads; ++i) {
        const std::vector<uint8_t>& chunk = i % 2 ? first : second;
        EXPECT_TRUE(p.host.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
        std::this_thread::sleep_for(std::chrono::milliseconds(7 + 5 * (i % 4)));
    }
    audio.Stop();
    EXPECT_EQ(dryAfterSaves, 0) << "during " << saves << " saves";
    EXPECT_GT(saves, 10);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a load runs far slower than a block period.
    EXPECT_LE(p.DryBlocks(), kLoads) << "of " << audio.GetBlockCount() << " blocks";
    EXPECT_LE(paced.longestRun, 1);
#endif
}

// Loads that switch the product between its analog and its linear-phase
// crossover, each followed by the UI-thread call a VST3 component makes
// before setState returns: the design, built off the load's locks, is in
// effect with its latency by then, and no load passes more than one block
// unprocessed.
TEST(CustomPluginStateThreadTests, LoadsThatSwitchToLinearPhaseLeaveTheAudioProcessed) {
    ProductHost p;
    const std::vector<uint8_t> analog = p.SaveChunk();
    YMultiParameter* found = nullptr;
    for (int32_t i = 0; i < p.plugin->GetMultiParameters().GetCount(); ++i)
        if (p.plugin->GetMultiParameters().Get(i)->GetGroupedName(false).ToUtf8() == "Linear Phase")
            found = p.plugin->GetMultiParameters().Get(i);
    ASSERT_NE(found, nullptr);
    YMultiParameter& linearPhase = *found;
    linearPhase.GetValueParameter().Member().SetValue(1.0);
    linearPhase.GetValueParameter().SetCurrentValue(1.0);
    linearPhase.Refresh();
    linearPhase.ApplyToLinks(false, true);
    const std::vector<uint8_t> switched = p.SaveChunk();

    PacedBlocks paced(p);
    YAudioThread audio(std::ref(paced));
    audio.WaitForBlocks(1);
    constexpr int32_t kLoads = 10;
    for (int32_t i = 0; i < kLoads; ++i) {
        const std::vector<uint8_t>& chunk = i % 2 ? analog : switched;
        EXPECT_TRUE(p.host.LoadSettingsChunk(chunk.data(), int64_t(chunk.size())));
        p.host.OnTimer();
        EXPECT_EQ(p.plugin->GetLatency() > 0, i % 2 == 0) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    audio.Stop();
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a load runs far slower than a block period.
    EXPECT_LE(p.DryBlocks(), kLoads) << "of " << audio.GetBlockCount() << " blocks";
    EXPECT_LE(paced.longestRun, 1);
#endif
}

// The first linear-phase design of a process plans its transforms: hundreds
// of milliseconds, which a load that switches to it spent holding its locks
// while 18 or more blocks passed dry. The state comes from an instance never
// set up (its design, at the default rate and block size, plans other
// sizes), so that the load's design is the process's first at its sizes;
// CTest runs each test in a process of its own.
TEST(CustomPluginStateThreadTests, TheFirstLoadThatSwitchesToLinearPhaseLeavesTheAudioProcessed) {
    std::vector<uint8_t> switched;
    {
        YPluginCreationInfo info;
        info.productName = YString::ConstructAnsi("OstrelCompressor");
        info.category = YString::ConstructAnsi("Dynamics");
        YTestHostAdapter maker;
        CustomPlugin* plugin = CreateCustomPlugin(info);
        ASSERT_TRUE(maker.Attach(plugin, YString::ConstructAnsi("VST3")));
        YMultiParameterList& list = plugin->GetMultiParameters();
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.Get(i)->GetGroupedName(false).ToUtf8() == "Linear Phase") {
                YMultiParameter& linearPhase = *list.Get(i);
                linearPhase.GetValueParameter().Member().SetValue(1.0);
                linearPhase.GetValueParameter().SetCurrentValue(1.0);
                linearPhase.Refresh();
                linearPhase.ApplyToLinks(false, true);
            }
        ASSERT_TRUE(maker.SaveChunk(switched));
    }
    ProductHost p;
    PacedBlocks paced(p);
    YAudioThread audio(std::ref(paced));
    audio.WaitForBlocks(1);
    EXPECT_TRUE(p.host.LoadSettingsChunk(switched.data(), int64_t(switched.size())));
    // The UI-thread call a VST3 component makes before setState returns.
    p.host.OnTimer();
    EXPECT_GT(p.plugin->GetLatency(), 0);
    audio.WaitForBlocks(4);
    audio.Stop();
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a load runs far slower than a block period.
    EXPECT_LE(p.DryBlocks(), 1) << "of " << audio.GetBlockCount() << " blocks";
    EXPECT_LE(paced.longestRun, 1);
#endif
}
