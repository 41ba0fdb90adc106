// The product's sixteen analyzer slots fed by a host's audio thread while
// editors give them analyzers and take them away again (label "threads":
// they also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "editor/analyzer/YAnalyzerGraphs.h"
#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "io/module/YWarningBox.h"
#include "plugin/core/YSignalCapture.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YTextStyleDrawer.h"

namespace CustomPluginAnalyzerSlotsTestsDetail {

constexpr int32_t kSlotsBlock = 256;
constexpr int32_t kSlotIndex = 3;

} // namespace CustomPluginAnalyzerSlotsTestsDetail

using namespace CustomPluginAnalyzerSlotsTestsDetail;

// A module's capture of slot 4 reaches the analyzer an editor gave that
// slot, after every block; 50 analyzers given and taken back while blocks
// run leave no analyzer behind, and a block never waits on a lock.
TEST(CustomPluginAnalyzerSlotsTests, BlocksFeedTheSlotsWhileEditorsGiveAndTakeTheirAnalyzers) {
    YTestGUIFixture gui;
    YTestHostAdapter host;
    CustomPlugin* plugin = StartProductInTestHost(host, kSlotsBlock);
    ASSERT_NE(plugin, nullptr);
    YAnalyzerHolder& holder = plugin->GetAnalyzers();
    EXPECT_FALSE(holder.IsActive()) << "no analyzer, no capture buffers";

    std::atomic<uint64_t> audioWaits{0};
    YAudioThread audio([&](int32_t b) {
        std::vector<float> tone(kSlotsBlock);
        for (int32_t i = 0; i < kSlotsBlock; ++i)
            tone[size_t(i)] = float(0.5 * std::sin(2 * M_PI * 1000 * double(b * kSlotsBlock + i) / 48000.0));
        for (int32_t c = 0; c < 2; ++c) std::copy(tone.begin(), tone.end(), host.Input(c).begin());
        const uint64_t before = YLockWaitCount();
        // As a module would: the slot's signal captured inside the block.
        if (YSignalCapture* capture = plugin->Context().capture.get()) {
            const float* channels[2] = {tone.data(), tone.data()};
            capture->Capture(kSlotIndex, channels, 2, kSlotsBlock);
        }
        host.Process(kSlotsBlock);
        audioWaits += YLockWaitCount() - before;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });

    YBitmap bitmap(320, 160);
    uint64_t framesSeen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int32_t round = 0; round < 50 && std::chrono::steady_clock::now() < end; ++round) {
        // What the description's "analyzer" element does.
        auto analyzer = std::make_unique<YSpectrumAnalyzer>();
        YSpectrumAnalyzer* given = analyzer.get();
        YGraphEditor* editor = YAnalyzerGraphs::Of(*given).CreateGraphEditor(gui.module.GetContextControl());
        editor->size = {320, 160};
        editor->LayoutPlotArea();
        plugin->TakeDescriptionAnalyzer(kSlotIndex, analyzer);
        ASSERT_EQ(analyzer, nullptr) << "the plug-in took it";
        ASSERT_EQ(holder.GetOwnedAnalyzer(kSlotIndex), given);
        EXPECT_TRUE(holder.IsActive());
        const auto fedBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (given->GetInput(0).GetFrameCount() == 0 && std::chrono::steady_clock::now() < fedBy) {
            YTextStyleDrawer drawer(&bitmap);
            editor->Paint(drawer);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        framesSeen += given->GetInput(0).GetFrameCount();
        EXPECT_GT(given->GetInput(0).GetFrameCount(), 0u) << "round " << round;
        // The editor goes: its analyzers first, then its controls.
        plugin->ReleaseDescriptionAnalyzers();
        EXPECT_EQ(holder.GetOwnedAnalyzer(kSlotIndex), nullptr);
        EXPECT_FALSE(holder.IsActive());
        delete editor;
    }
    EXPECT_GE(audio.Stop(), 50);
    EXPECT_EQ(audioWaits.load(), 0u);
    EXPECT_GT(framesSeen, 0u);
    for (int32_t i = 0; i < YAnalyzerHolder::kSlotCount; ++i)
        EXPECT_EQ(holder.GetOwnedAnalyzer(i), nullptr) << i;
}
