// The AAX editor view through the fake host under Xvfb: the view made by
// the GUI callback, its size, embedding into the container's X window,
// parameter clicks and size requests reaching the container.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "graphics/YImageEntry.h"
#include "gui/controls/YMenu.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YWindows.h"
#include "hosts/aax/YAAXGUI.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/aax/tests/YAAXTestHost.h"
#include "io/module/YWarningBox.h"
#include "platform/X11TestInput.h"
#include "product/YProductIdentity.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace {

using namespace YAAXTestHost;

uint32_t BackgroundAt(int32_t x, int32_t y) {
    YImageEntry* entry = GetGlobalImageRegistry().Find(YString::Static("plugin"));
    return entry ? entry->GetBitmap().At(x, y) : 0;
}

// The product's effect and its view as an AAX host makes them, in
// temporary user folders.
struct Editor {
    Editor() {
        // The software path, whose pixels the tests know.
        YWindows::GetGlobalSettings().enable = 0;
        effect.reset(static_cast<YAudioPluginAAXAdapter*>(
            YAAXDispatchCreateInstance(YProductIdentity::kProductName, YProductIdentity::kCategory)));
        controller.effect = effect.get();
        effect->Initialize(&controller, &transport);
        view.reset(YAAXDispatchCreateGUI(YProductIdentity::kProductName));
    }
    ~Editor() {
        view.reset();
        effect.reset();
    }
    // The host row of a parameter name, as the id the host knows it by.
    std::string Id(const std::string& name) {
        for (int32_t i = 0; i < effect->Parameters().Count(); ++i)
            if (effect->Parameters().At(i)->Name() == name) return effect->Parameters().At(i)->Id();
        return "";
    }
    YPluginEditorPanel* Panel() const { return view->GetWindow() ? view->GetWindow()->GetPanel() : nullptr; }
    // Runs the host's view timer with the X window's events until done or
    // the deadline (milliseconds).
    void Pump(YX11TestHost& host, int32_t milliseconds, const std::function<bool()>& done = {}) {
        host.Pump(milliseconds, [&] {
            view->TimerWakeup();
            return done && done();
        });
    }

    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    Controller controller;
    Transport transport;
    std::unique_ptr<YAudioPluginAAXAdapter> effect;
    std::unique_ptr<YAAXGUI> view;
};

TEST(YAAXEditorTests, TheViewShowsTheEditorAtItsSizeInTheContainersWindowAndComesBack) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Editor e;
    ASSERT_NE(e.view, nullptr);
    aax::Point size;
    EXPECT_EQ(e.view->GetViewSize(&size), aax::AAX_ERROR_NULL_OBJECT);
    ASSERT_EQ(e.view->Initialize(e.effect.get()), aax::AAX_SUCCESS);
    EXPECT_EQ(e.effect->GetView(), e.view.get());
    ASSERT_EQ(e.view->GetViewSize(&size), aax::AAX_SUCCESS);
    EXPECT_EQ(size.horz, 1800.0f);
    EXPECT_EQ(size.vert, 380.0f);

    // A container of another kind of window is left alone.
    ViewContainer foreign(host.Window(), 2);
    e.view->SetViewContainer(&foreign);
    EXPECT_FALSE(e.view->GetWindow()->IsAttached());
    e.view->SetViewContainer(nullptr);

    ViewContainer container(host.Window());
    const auto shown = [&](bool wanted) {
        e.Pump(host, 2000, [&] { return (host.Capture().At(400, 360) == BackgroundAt(400, 360)) == wanted; });
        return host.Capture().At(400, 360) == BackgroundAt(400, 360);
    };
    e.view->SetViewContainer(&container);
    EXPECT_TRUE(e.view->GetWindow()->IsAttached());
    EXPECT_TRUE(shown(true));
    host.SaveScreenshot(host.Capture(), "AAXEditorView");
    // Embedding asks the host for no size.
    EXPECT_TRUE(container.log.empty());
    e.view->SetViewContainer(nullptr);
    EXPECT_FALSE(shown(false));
    YPluginEditorPanel* panel = e.Panel();
    e.view->SetViewContainer(&container);
    EXPECT_TRUE(shown(true));
    // The same contents came back.
    EXPECT_EQ(e.Panel(), panel);
    e.view->SetViewContainer(nullptr);
}

// Each zoom entry asks the container once for the size it gives.
TEST(YAAXEditorTests, ZoomingTheEditorAsksTheContainerForItsSize) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Editor e;
    ASSERT_EQ(e.view->Initialize(e.effect.get()), aax::AAX_SUCCESS);
    ASSERT_NE(e.Panel(), nullptr);
    // Not in a container: nobody to ask.
    EXPECT_FALSE(e.effect->ChangeEditorSize(900, 190));
    ViewContainer container(host.Window());
    e.view->SetViewContainer(&container);
    e.Pump(host, 200);
    struct Case {
        int32_t entry;
        const char* asked;
    };
    for (const Case& c : {Case{0, "size 450x95"}, Case{2, "size 900x190"}, Case{4, "size 1800x380"}}) {
        container.log.clear();
        e.Panel()->RunSettingsCommand(c.entry, {});
        EXPECT_EQ(container.log, std::vector<std::string>{c.asked}) << c.entry;
    }
    container.log.clear();
    {
        // A request while another runs goes nowhere.
        YBusyFlagGuard busy(e.effect->ResizeGuard());
        EXPECT_FALSE(e.effect->ChangeEditorSize(900, 190));
    }
    EXPECT_TRUE(container.log.empty());
    container.answer = aax::AAX_ERROR_NULL_OBJECT;
    EXPECT_FALSE(e.effect->ChangeEditorSize(900, 190));
    e.view->SetViewContainer(nullptr);
    // Gone views are asked nothing.
    e.view.reset();
    EXPECT_EQ(e.effect->GetView(), nullptr);
    EXPECT_FALSE(e.effect->ChangeEditorSize(900, 190));
}

// Chooses an entry of the first menu the window shows, as a user would
// with the pointer; gives up at the deadline.
class MenuChoice : public ControlTimer {
public:
    MenuChoice(YControl& window, int64_t entry) : window(window), entry(entry) {}
    void OnTimer() override {
        if (++ticks > 400) {
            Stop();
            return;
        }
        for (YControl* owned : window.ownedWindows)
            if (auto* menu = dynamic_cast<YMenu*>(owned)) {
                shown = true;
                menu->resultId = entry;
                menu->CloseChain(1);
                Stop();
                return;
            }
    }
    YControl& window;
    int64_t entry;
    int32_t ticks = 0;
    bool shown = false;
};

// A right click on the editor's background opens the settings menu; its
// 50% entry asks the container for the size.
TEST(YAAXEditorTests, TheSettingsMenusZoomReachesTheContainer) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(X11TestInput::Available(host.Display()));
    Editor e;
    ASSERT_EQ(e.view->Initialize(e.effect.get()), aax::AAX_SUCCESS);
    ViewContainer container(host.Window());
    e.view->SetViewContainer(&container);
    e.Pump(host, 2000, [&] { return host.Capture().At(400, 360) == BackgroundAt(400, 360); });
    MenuChoice choice(*e.Panel(), 0);
    choice.Start(20);
    // Between the panels at the bottom: no control there.
    X11TestInput::MoveTo(host.Display(), host.Window(), 1000, 368);
    e.Pump(host, 100);
    X11TestInput::Button(host.Display(), 3, true);
    X11TestInput::Button(host.Display(), 3, false);
    e.Pump(host, 5000, [&] { return !container.log.empty(); });
    choice.Stop();
    EXPECT_TRUE(choice.shown);
    EXPECT_EQ(container.log, std::vector<std::string>{"size 450x95"});
    e.view->SetViewContainer(nullptr);
}

// The gesture kinds as the container hears them, with its modifier keys.
TEST(YAAXEditorTests, GesturesReachTheContainerAsParameterClicks) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Editor e;
    ASSERT_EQ(e.view->Initialize(e.effect.get()), aax::AAX_SUCCESS);
    ViewContainer container(host.Window());
    container.modifiers = 0x4;
    e.view->SetViewContainer(&container);
    struct Case {
        int32_t kind;
        const char* heard;
    };
    const Case cases[] = {{0, "down 3 4"}, {1, "down 3 20"}, {2, "down 3 20"}, {3, "up 3 4"},
                          {4, ""},         {5, "up 3 20"},   {6, ""},          {-1, ""}};
    for (const Case& c : cases) {
        container.log.clear();
        e.effect->TouchAutomation(3, c.kind);
        EXPECT_EQ(container.log.empty() ? std::string() : container.log[0], c.heard) << c.kind;
        EXPECT_LE(container.log.size(), 1u);
    }
    // The base still opens and ends the host's gesture.
    e.controller.touches.clear();
    e.effect->TouchAutomation(3, 0);
    e.effect->TouchAutomation(3, 3);
    EXPECT_EQ(e.controller.touches, (std::vector<std::string>{"touch 3", "release 3"}));
    // Rows outside the table reach no container.
    container.log.clear();
    e.effect->TouchAutomation(e.effect->Parameters().Count() + 5, 0);
    e.effect->TouchAutomation(-1, 0);
    EXPECT_TRUE(container.log.empty());
    // Without a container only the base hears them.
    e.view->SetViewContainer(nullptr);
    e.controller.touches.clear();
    e.effect->TouchAutomation(3, 0);
    e.effect->TouchAutomation(3, 3);
    EXPECT_TRUE(container.log.empty());
    EXPECT_EQ(e.controller.touches, (std::vector<std::string>{"touch 3", "release 3"}));
}

// Presses on the "Gain in" knob under the pointer: the left button is a
// click, the right one a click with the secondary bit, which the host takes
// (so the knob's own menu stays closed).
TEST(YAAXEditorTests, PressesOnAKnobAreTheContainersParameterClicks) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(X11TestInput::Available(host.Display()));
    Editor e;
    ASSERT_EQ(e.view->Initialize(e.effect.get()), aax::AAX_SUCCESS);
    ViewContainer container(host.Window());
    e.view->SetViewContainer(&container);
    e.Pump(host, 2000, [&] { return host.Capture().At(400, 360) == BackgroundAt(400, 360); });
    const std::string gainIn = e.Id("Gain in");
    ASSERT_FALSE(gainIn.empty());
    // The knob's centre (its strip at 290,106, 240 pixels square).
    X11TestInput::MoveTo(host.Display(), host.Window(), 410, 226);
    e.Pump(host, 100);
    struct Case {
        int32_t button;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {1, {"down " + gainIn + " 0", "up " + gainIn + " 0"}},
        {3, {"down " + gainIn + " 16", "up " + gainIn + " 16"}},
        {2, {"down " + gainIn + " 16", "up " + gainIn + " 16"}},
    };
    for (const Case& c : cases) {
        container.log.clear();
        X11TestInput::Button(host.Display(), c.button, true);
        e.Pump(host, 2000, [&] { return !container.log.empty(); });
        X11TestInput::Button(host.Display(), c.button, false);
        e.Pump(host, 2000, [&] { return container.log.size() >= 2; });
        EXPECT_EQ(container.log, c.heard) << c.button;
    }
    e.view->SetViewContainer(nullptr);
}

// Views and adapters go in either order.
TEST(YAAXEditorTests, AViewOutlivingItsAdapterLosesItsContents) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Editor e;
    ASSERT_EQ(e.view->Initialize(e.effect.get()), aax::AAX_SUCCESS);
    ViewContainer container(host.Window());
    e.view->SetViewContainer(&container);
    e.effect.reset();
    EXPECT_EQ(e.view->GetWindow(), nullptr);
    aax::Point size;
    EXPECT_EQ(e.view->GetViewSize(&size), aax::AAX_ERROR_NULL_OBJECT);
    e.view->SetViewContainer(nullptr);
    e.view->TimerWakeup();
}

int warnings = 0;
void CountWarning(const YString&) {
    ++warnings;
}

// Without an X server the view has no contents and no size, embedding does
// nothing, the user is told once, and audio goes on.
TEST(YAAXEditorTests, WithoutAnXServerTheViewStaysEmptyAndAudioGoesOn) {
    YScopedEnvironment environment("DISPLAY", std::nullopt);
    const YWarningBoxHook previous = SetWarningBoxHook(&CountWarning);
    warnings = 0;
    {
        Editor e;
        ASSERT_EQ(e.view->Initialize(e.effect.get()), aax::AAX_SUCCESS);
        aax::Point size;
        EXPECT_EQ(e.view->GetViewSize(&size), aax::AAX_ERROR_NULL_OBJECT);
        ViewContainer container(0x1234);
        e.view->SetViewContainer(&container);
        e.view->TimerWakeup();
        EXPECT_FALSE(e.effect->ChangeEditorSize(900, 190));
        e.effect->TouchAutomation(3, 0);
        e.effect->TouchAutomation(3, 3);
        EXPECT_TRUE(container.log.empty());
        e.view->SetViewContainer(nullptr);
        Block block(2, 2, 256);
        block.Attach(*e.effect);
        block.In(0).assign(256, 0.25f);
        block.Run(256);
        EXPECT_EQ(warnings, 1);
    }
    SetWarningBoxHook(previous);
}

} // namespace
