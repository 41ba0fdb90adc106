// The host's audio thread running blocks while its UI thread runs the open
// editor and holds the GUI lock: run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "gui/core/YWindows.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Editor.h"
#include "io/module/YGlobalRegistry.h"
#include "product/YProductIdentity.h"
#include "testing/YAudioThread.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestClipboardManager.h"
#include "testing/YTestDeadline.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"
#include "testing/YX11TestHost.h"

namespace YVST3EditorThreadTestsDetail {

constexpr int32_t kBlock = 64;

// The product processing in blocks of kBlock at 48 kHz, as after a host's
// load, in user folders of its own; released as a host releases it.
struct ProcessingProduct {
    ProcessingProduct() {
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        adapter = static_cast<YAudioPluginVST3Adapter*>(static_cast<vst3::IAudioProcessor*>(made));
        if (!adapter) return;
        adapter->initialize(nullptr);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, 48000.0};
        adapter->setupProcessing(setup);
        adapter->setActive(1);
        adapter->setProcessing(1);
    }
    ~ProcessingProduct() {
        if (!adapter) return;
        adapter->setProcessing(0);
        adapter->setActive(0);
        adapter->terminate();
        adapter->release();
    }
    // The editor's view with its frame, embedded in the host's window; null
    // when it is refused or does not attach.
    vst3::IPlugView* Embed(YVST3TestFrame& frame, unsigned long window) {
        vst3::IPlugView* view = adapter->createView("editor");
        if (!view) return nullptr;
        view->setFrame(&frame);
        if (view->attached(reinterpret_cast<void*>(uintptr_t(window)), "X11EmbedWindowID") == vst3::kResultOk)
            return view;
        view->release();
        return nullptr;
    }

    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YAudioPluginVST3Adapter* adapter = nullptr;
};

} // namespace YVST3EditorThreadTestsDetail

using namespace YVST3EditorThreadTestsDetail;

TEST(YVST3EditorThreadTests, BlocksNeverWaitForTheGUILock) {
    using namespace YVST3TestHost;
    YX11TestHost window(900, 700);
    ASSERT_TRUE(window.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // The software path; the OpenGL drawer has tests of its own.
    YWindows::GetGlobalSettings().enable = 0;
    ProcessingProduct product;
    ASSERT_NE(product.adapter, nullptr);
    YAudioPluginVST3Adapter* adapter = product.adapter;
    YVST3TestFrame frame;
    vst3::IPlugView* view = product.Embed(frame, window.Window());
    ASSERT_NE(view, nullptr);

    Block block(2, 1, 2, kBlock);
    YAudioThread audio([&](int32_t) { block.Run(*adapter, kBlock); });
    // While the UI thread holds the GUI lock, blocks go on.
    {
        YScopedLock guiLock(YGlobalRegistry::Get().GetGUILock());
        const int32_t before = audio.GetBlockCount();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio.GetBlockCount() < before + 50 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(audio.GetBlockCount(), before + 50);
    }
    // And while the editor runs its ticks and paints.
    for (int32_t i = 0; i < 20; ++i) {
        vst3::ViewRect size{0, 0, 800 + i, 600};
        view->onSize(&size);
        frame.Pump();
    }
    audio.Stop();
    view->removed();
    view->release();
}

// As a host with every call but process() on its UI thread: blocks carry
// points for two multiparameters while the editor opens, ticks and closes
// again and again; the values the GUI tick applies on the UI thread and the
// ones the blocks move cross threads without a race.
TEST(YVST3EditorThreadTests, TheEditorOpenedAndClosedWhileBlocksMoveValuesRacesOnNothing) {
    using namespace YVST3TestHost;
    YX11TestHost window(900, 700);
    ASSERT_TRUE(window.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ProcessingProduct product;
    ASSERT_NE(product.adapter, nullptr);
    YAudioPluginVST3Adapter* adapter = product.adapter;

    // "Gain in" (0) and "Recovery" (3), a point each per block.
    Block block(2, 1, 2, kBlock);
    ValueQueue gainIn(0, 1), recovery(3, 1);
    gainIn.points.push_back({0, 0.4});
    recovery.points.push_back({0, 0.0});
    block.changes.queues.push_back(&gainIn);
    block.changes.queues.push_back(&recovery);
    YAudioThread audio([&](int32_t n) {
        gainIn.points[0].value = 0.2 + 0.6 * ((n / 8) % 2);
        recovery.points[0].value = double((n / 16) % 12) / 11.0;
        block.Run(*adapter, kBlock);
    });
    // Eight openings drawn in software, eight in OpenGL.
    for (int32_t cycle = 0; cycle < 16; ++cycle) {
        YWindows::GetGlobalSettings().enable = cycle < 8 ? 0 : 1;
        YVST3TestFrame frame;
        vst3::IPlugView* view = product.Embed(frame, window.Window());
        ASSERT_NE(view, nullptr);
        // The GUI's ticks come at its frame rate: a few of them per opening.
        for (int32_t tick = 0; tick < 10; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            frame.Pump();
        }
        view->removed();
        view->release();
        // With the editor closed the host's calls drive the 100 ms work.
        audio.WaitForBlocks(4);
        adapter->getParamNormalized(0);
    }
    EXPECT_GT(audio.Stop(), 0);
    YWindows::GetGlobalSettings().enable = 0;
}

// After "Copy settings", a clipboard manager that answers nothing at all
// holds neither the editor's close nor the instance's release, with blocks
// running beside them.
TEST(YVST3EditorThreadTests, AClipboardManagerThatNeverAnswersHoldsNeitherTheCloseNorTheRelease) {
    using namespace YVST3TestHost;
    using Clock = std::chrono::steady_clock;
    YX11TestHost window(900, 700);
    ASSERT_TRUE(window.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YWindows::GetGlobalSettings().enable = 0;
    YTestClipboardManager manager(YTestClipboardManager::Kind::Silent);
    ASSERT_TRUE(manager.IsReady());
    auto product = std::make_unique<ProcessingProduct>();
    ASSERT_NE(product->adapter, nullptr);
    YVST3TestFrame frame;
    vst3::IPlugView* view = product->Embed(frame, window.Window());
    ASSERT_NE(view, nullptr);
    auto* panel =
        dynamic_cast<YPluginEditorPanel*>(static_cast<YVST3EditorView*>(view)->GetWindow()->GetRoot());
    ASSERT_NE(panel, nullptr);
    Block block(2, 1, 2, kBlock);
    YAudioThread audio([&](int32_t) { block.Run(*product->adapter, kBlock); });
    panel->RunSettingsCommand(YSettingsCommand::kCopySettings, {});
    auto start = Clock::now();
    view->removed();
    view->release();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "the editor's close";
    audio.WaitForBlocks(4);
    EXPECT_GT(audio.Stop(), 0);
    start = Clock::now();
    product.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "the instance's release";
    // The manager was asked to keep the text: the hand-over goes on without
    // the host.
    for (const YTestDeadline deadline(10); !manager.Asked() && !deadline.Passed();)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(manager.Asked());
}
