// The product's editor closed again and again while a host's audio thread
// runs blocks in which the product's modulator moves a value that the
// editor shows (label "threads": they also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "editor/YPluginEditorWindow.h"
#include "gui/core/YWindows.h"
#include "io/module/YWarningBox.h"
#include "plugin/modulators/YLFO.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "testing/YAudioThread.h"
#include "testing/YTestDeadline.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestHostAdapter.h"

// The modulator follows the input into "GR" on the audio thread while the
// editor, whose meter is bound to "GR", opens and closes: each closing
// waits for a change the audio thread is making through the editor's
// bindings, and leaves no handler of the editor on the value.
TEST(CustomPluginEditorClosingTests, EditorsClosedWhileAModulatorMovesTheirValuesLeaveNothingBehind) {
    constexpr int32_t kBlock = 64;
    YTestGUIFixture gui;
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString&) {});
    YTestHostAdapter host;
    CustomPlugin* plugin = StartProductInTestHost(host, kBlock);
    ASSERT_NE(plugin, nullptr);
    ASSERT_GT(plugin->GetModulatorCount(), 0);
    const YLFO& modulator = *plugin->GetModulator(0);
    ASSERT_EQ(modulator.GetLinkCount(), 1);
    YAutomatable* gainReduction = plugin->GetEditorParameter(10);
    ASSERT_NE(gainReduction, nullptr);
    ASSERT_EQ(modulator.GetParameterLink(0)->GetTarget(), gainReduction);
    const int32_t handlersClosed = gainReduction->changed.HandlerCount();

    // Loud and quiet in turn, so that the follower never rests.
    YAudioThread audio([&](int32_t n) {
        const float amplitude = (n / 16) % 2 ? 0.9f : 0.001f;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                host.Input(c)[size_t(i)] = amplitude * float(std::sin(0.05 * (n * kBlock + i) + c));
        host.Process(kBlock);
    });
    std::set<double> shown;
    // At least 5 s and 20 cycles, however slow the machine (ThreadSanitizer
    // on a busy one): the count is no speed claim, only failing to reach it
    // within a minute is.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const YTestDeadline deadline{60.0};
    int32_t cycles = 0;
    for (; cycles < 300 && (std::chrono::steady_clock::now() < end || cycles < 20) && !deadline.Passed();
         ++cycles) {
        {
            YPluginEditorWindow window(&gui.module, plugin);
            ASSERT_TRUE(window.Create()) << "cycle " << cycles;
            ASSERT_GT(gainReduction->changed.HandlerCount(), handlersClosed) << "the editor shows GR";
            const int32_t before = audio.GetBlockCount();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (audio.GetBlockCount() < before + 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            YWindows::Get()->OnTimer();
            shown.insert(gainReduction->GetNormalized());
        }
        ASSERT_EQ(gainReduction->changed.HandlerCount(), handlersClosed) << "cycle " << cycles;
    }
    const int32_t blocks = audio.Stop();
    EXPECT_GE(cycles, 20);
    EXPECT_GE(blocks, 2 * cycles);
    EXPECT_GT(shown.size(), 1u) << "the modulator never moved GR while an editor was open";
    SetWarningBoxHook(previous);
}
