#include "hosts/vst3/YVST3Editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "graphics/YImageEntry.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindows.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Interfaces.h"
#include "hosts/vst3/YVST3Strings.h"
#include "io/module/YWarningBox.h"
#include "platform/X11TestInput.h"
#include "product/YProductIdentity.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"
#include "testing/YX11TestHost.h"

namespace {

// The product's background as the editor shows it at a width: the image
// itself at 1800 pixels, its design-size variant at 900 (both drawn 1:1).
uint32_t BackgroundAt(int32_t width, int32_t x, int32_t y) {
    YImageEntry* entry = GetGlobalImageRegistry().Find(YString::Static(width == 900 ? "plugin2" : "plugin"));
    return entry ? entry->GetBitmap().At(x, y) : 0;
}

std::vector<std::string> warnings;
void RecordWarning(const YString& text) {
    warnings.push_back(text.ToUtf8());
}

// The product's controller as a host gets it, in temporary user folders.
struct Controller {
    explicit Controller(vst3::FUnknown* hostContext = nullptr) : context(hostContext) {
        // The software path, whose pixels the tests know; the OpenGL drawer
        // has tests of its own.
        YWindows::GetGlobalSettings().enable = 0;
        previousHook = SetWarningBoxHook(&RecordWarning);
        warnings.clear();
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        void* found = nullptr;
        made->queryInterface(vst3::IEditController::iid.data(), &found);
        made->release();
        controller = static_cast<vst3::IEditController*>(found);
        controller->initialize(context);
    }
    ~Controller() {
        controller->terminate();
        controller->release();
        SetWarningBoxHook(previousHook);
    }
    vst3::IPlugView* CreateView() { return controller->createView("editor"); }

    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWarningBoxHook previousHook;
    vst3::FUnknown* context;
    vst3::IEditController* controller = nullptr;
};

// Two colours within 6 steps per channel (the drawer's filter shifts
// flat colours by a step or two).
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 6) return false;
    return true;
}

// The frame of a knob strip that the screen shows at (x, y): the frame
// whose opaque pixels the capture matches best; -1 when fewer than 85 % of
// them match (the drawer's edge filtering and the value needle's
// antialiasing differ from the strip's own pixels).
// Frames are square unless frameHeight is given; a small button, mostly
// edges, matches less (minShare).
int32_t ShownFrame(const YBitmap& shot, const char* strip, int32_t x, int32_t y, int32_t frameHeight = 0,
                   double minShare = 0.85) {
    YImageEntry* entry = GetGlobalImageRegistry().Find(YString::Static(strip));
    if (!entry) return -1;
    const YBitmap& image = entry->GetBitmap();
    const int32_t width = image.GetWidth();
    const int32_t side = frameHeight > 0 ? frameHeight : width;
    int32_t best = -1;
    double bestShare = 0;
    for (int32_t f = 0; f < image.GetHeight() / side; ++f) {
        int64_t opaque = 0, same = 0;
        for (int32_t j = 0; j < side; ++j)
            for (int32_t i = 0; i < width; ++i) {
                const uint32_t p = image.At(i, f * side + j);
                if ((p >> 24) != 0xFF) continue;
                ++opaque;
                same += Near(shot.At(x + i, y + j), p);
            }
        const double share = opaque ? double(same) / double(opaque) : 0;
        if (share > bestShare) bestShare = share, best = f;
    }
    return bestShare >= minShare ? best : -1;
}

vst3::ParamID ParameterId(vst3::IEditController& controller, const std::string& name) {
    for (int32_t i = 0; i < controller.getParameterCount(); ++i) {
        vst3::ParameterInfo info{};
        controller.getParameterInfo(i, info);
        std::string title;
        for (char16_t unit : ReadVST3Text(info.title, 128)) title.push_back(char(unit));
        if (title == name) return info.id;
    }
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

// The product's editor embedded in a test host's window of 1900 x 500,
// with a frame that grants its resizes. Open after any set-up of the
// controller; the test ends with removed.
struct EmbeddedEditor {
    ~EmbeddedEditor() {
        if (view) view->release();
    }
    // Fails the test when there is no X server or the view is refused; waits
    // for the editor's first face.
    void Open() {
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        ASSERT_TRUE(X11TestInput::Available(host.Display()));
        view = c.CreateView();
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID"),
                  vst3::kResultOk);
        Pump(2000, [&] { return ShownFrame(host.Capture(), "KNA", 290, 106) >= 0; });
    }
    YControl* Root() const { return static_cast<YVST3EditorView*>(view)->GetWindow()->GetRoot(); }
    // The host's loop with the frame's size calls, until done holds or the
    // time is up.
    void Pump(int32_t milliseconds, const std::function<bool()>& done = {}) {
        host.Pump(milliseconds, [&] {
            frame.Pump();
            return done && done();
        });
    }
    void Click(int32_t x, int32_t y) {
        X11TestInput::MoveTo(host.Display(), host.Window(), x, y);
        X11TestInput::Button(host.Display(), 1, true);
        X11TestInput::Button(host.Display(), 1, false);
    }

    YX11TestHost host{1900, 500};
    Controller c;
    YVST3TestFrame frame;
    vst3::IPlugView* view = nullptr;
};

TEST(YVST3EditorTests, TheDescriptionsKnobsShowTheirParametersFrames) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Controller c;
    const vst3::ParamID gainIn = ParameterId(*c.controller, "Gain in");
    ASSERT_EQ(c.controller->setParamNormalized(gainIn, 0.0), vst3::kResultOk);
    vst3::IPlugView* view = c.CreateView();
    ASSERT_NE(view, nullptr);
    YVST3TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    // At 1800 pixels the editor shows the image 1:1: "Gain in" (KNA) at
    // 290,106 and "Trim" (TRIM) at 202,110 of the description.
    host.Pump(2000, [&] {
        frame.Pump();
        return ShownFrame(host.Capture(), "KNA", 290, 106) >= 0;
    });
    YBitmap shot = host.Capture();
    const int32_t first = ShownFrame(shot, "KNA", 290, 106);
    EXPECT_GE(first, 0);
    EXPECT_GE(ShownFrame(shot, "KNA", 1294, 106), 0);

    // Moved through its parameter, the knob shows a higher frame.
    ASSERT_EQ(c.controller->setParamNormalized(gainIn, 1.0), vst3::kResultOk);
    // No block runs here: saving the state hands the host's value on, as
    // for a host whose engine is idle.
    void* found = nullptr;
    ASSERT_EQ(c.controller->queryInterface(vst3::IComponent::iid.data(), &found), vst3::kResultOk);
    auto* component = static_cast<vst3::IComponent*>(found);
    YVST3TestHost::MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), vst3::kResultOk);
    component->release();
    host.Pump(2000, [&] {
        frame.Pump();
        return ShownFrame(host.Capture(), "KNA", 290, 106) > first;
    });
    shot = host.Capture();
    host.SaveScreenshot(shot, "VST3EditorKnobs");
    EXPECT_GT(ShownFrame(shot, "KNA", 290, 106), first);
    EXPECT_EQ(view->removed(), vst3::kResultOk);
    view->release();
    EXPECT_TRUE(warnings.empty());
}

TEST(YVST3EditorTests, ViewEmbedsSizesAndLeavesTheHostsWindow) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Controller c;
    EXPECT_EQ(c.controller->createView("other"), nullptr);
    EXPECT_EQ(c.controller->createView(nullptr), nullptr);
    vst3::IPlugView* view = c.CreateView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), vst3::kResultFalse);
    EXPECT_EQ(view->canResize(), vst3::kResultOk);

    YVST3TestFrame frame;
    EXPECT_EQ(view->setFrame(&frame), vst3::kResultOk);
    vst3::ViewRect size;
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    // The product's stored editor size.
    EXPECT_EQ(size.right - size.left, 1800);
    EXPECT_EQ(size.bottom - size.top, 380);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "HWND"), vst3::kResultFalse);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    // The GUI runs on the host's run loop: a timer and the X connection;
    // the component's 100 ms work has its own timer there.
    ASSERT_EQ(frame.timers.size(), 2u);
    EXPECT_EQ(frame.fdHandlers.size(), 1u);
    host.Pump(2000, [&] {
        frame.Pump();
        return host.Capture().At(92, 176) == BackgroundAt(1800, 92, 176);
    });
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "VST3EditorView");
    // Points that no control covers (the last between the preset arrow and the name).
    for (const YPoint at : {YPoint{92, 176}, YPoint{400, 360}, YPoint{1799, 379}, YPoint{725, 20}})
        EXPECT_EQ(shot.At(at.x, at.y), BackgroundAt(1800, at.x, at.y)) << at.x << "," << at.y;
    EXPECT_NE(shot.At(1850, 300), BackgroundAt(1800, 1799, 300));

    // The editor keeps the background's aspect: a host's size follows its width.
    vst3::ViewRect half{0, 0, 900, 650};
    EXPECT_EQ(view->onSize(&half), vst3::kResultOk);
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right, 900);
    EXPECT_EQ(size.bottom, 190);
    host.Pump(2000, [&] {
        frame.Pump();
        return host.Capture().At(46, 88) == BackgroundAt(900, 46, 88);
    });
    const YBitmap halfShot = host.Capture();
    host.SaveScreenshot(halfShot, "VST3EditorViewHalf");
    EXPECT_EQ(halfShot.At(46, 88), BackgroundAt(900, 46, 88));
    EXPECT_EQ(halfShot.At(750, 180), BackgroundAt(900, 750, 180));
    vst3::ViewRect tiny{10, 20, 15, 25};
    EXPECT_EQ(view->checkSizeConstraint(&tiny), vst3::kResultOk);
    // At most halved from the design size.
    EXPECT_EQ(tiny.right - tiny.left, 450);
    EXPECT_EQ(tiny.bottom - tiny.top, 95);
    EXPECT_EQ(tiny.left, 10);
    vst3::ViewRect smallest{0, 0, 450, 95};
    EXPECT_EQ(view->onSize(&smallest), vst3::kResultOk);
    host.Pump(2000, [&] {
        frame.Pump();
        return host.Capture().At(600, 150) != BackgroundAt(900, 600, 150);
    });
    host.SaveScreenshot(host.Capture(), "VST3EditorViewSmallest");
    EXPECT_EQ(view->onSize(&half), vst3::kResultOk);

    void* found = nullptr;
    ASSERT_EQ(view->queryInterface(vst3::IPlugViewContentScaleSupport::iid.data(), &found), vst3::kResultOk);
    auto* scale = static_cast<vst3::IPlugViewContentScaleSupport*>(found);
    EXPECT_EQ(scale->setContentScaleFactor(1.0f), vst3::kResultOk);
    EXPECT_FALSE(frame.resizes.empty());
    scale->release();

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_TRUE(frame.fdHandlers.empty());
    // Opened again, the same contents come back at the size they were left.
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    EXPECT_EQ(frame.timers.size(), 2u);
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right - size.left, 900);
    EXPECT_EQ(size.bottom - size.top, 190);
    view->release();
    // Releasing the view takes the handlers off the run loop too.
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_TRUE(frame.fdHandlers.empty());
    EXPECT_TRUE(warnings.empty());
}

TEST(YVST3EditorTests, SizeRequestsOfThePlugInReachTheHostOnlyWithAFrameAndFreeTheBusyFlag) {
    YX11TestHost host(1000, 700);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Controller c;
    auto* adapter = static_cast<YAudioPluginVST3Adapter*>(c.controller);
    vst3::IPlugView* view = c.CreateView();
    ASSERT_NE(view, nullptr);
    // Without a frame the request is refused, and the flag is free again.
    EXPECT_FALSE(adapter->ChangeEditorSize(900, 190));
    EXPECT_FALSE(adapter->ChangeEditorSize(900, 190));
    YVST3TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    EXPECT_TRUE(adapter->ChangeEditorSize(900, 190));
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].right, 900);
    vst3::ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.right, 900);
    EXPECT_EQ(size.bottom, 190);
    view->removed();
    view->release();
}

TEST(YVST3EditorTests, TwoViewsShowTwoWindowsThatAttachSizeAndGoOnTheirOwn) {
    YX11TestHost first(1900, 500);
    ASSERT_TRUE(first.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Controller c;
    vst3::IPlugView* one = c.CreateView();
    vst3::IPlugView* two = c.CreateView();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    YVST3TestFrame frameOne, frameTwo;
    one->setFrame(&frameOne);
    two->setFrame(&frameTwo);
    ASSERT_EQ(one->attached(reinterpret_cast<void*>(uintptr_t(first.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    {
        YX11TestHost second(1900, 500);
        ASSERT_EQ(two->attached(reinterpret_cast<void*>(uintptr_t(second.Window())), "X11EmbedWindowID"),
                  vst3::kResultOk);
        // Each view's handler on its own frame's run loop; the component's
        // timer, with no other run loop offered, on the frame attached last.
        EXPECT_EQ(frameOne.timers.size(), 1u);
        EXPECT_EQ(frameTwo.timers.size(), 2u);
        vst3::ViewRect half{0, 0, 900, 190};
        EXPECT_EQ(two->onSize(&half), vst3::kResultOk);
        second.Pump(2000, [&] {
            frameTwo.Pump();
            return second.Capture().At(750, 180) == BackgroundAt(900, 750, 180);
        });
        EXPECT_EQ(second.Capture().At(750, 180), BackgroundAt(900, 750, 180));
        EXPECT_NE(second.Capture().At(1000, 300), BackgroundAt(1800, 1000, 300));
        vst3::ViewRect size;
        one->getSize(&size);
        EXPECT_EQ(size.right, 1800);
        two->getSize(&size);
        EXPECT_EQ(size.right, 900);
        two->removed();
        two->release();
        EXPECT_TRUE(frameTwo.timers.empty());
    }
    // The first view's window goes on showing once the second's host window
    // no longer covers it; the component's timer moved back to its frame.
    EXPECT_EQ(frameOne.timers.size(), 2u);
    first.Pump(2000, [&] {
        frameOne.Pump();
        return first.Capture().At(400, 360) == BackgroundAt(1800, 400, 360);
    });
    const YBitmap shot = first.Capture();
    EXPECT_EQ(shot.At(400, 360), BackgroundAt(1800, 400, 360));
    EXPECT_NE(shot.At(1850, 450), BackgroundAt(1800, 1799, 379));
    one->removed();
    one->release();
    EXPECT_TRUE(frameOne.timers.empty());
    EXPECT_TRUE(warnings.empty());
}

// A host that releases its views after terminate: the component's timer,
// stopped by terminate, stays off the frames the remaining views hold.
TEST(YVST3EditorTests, AViewReleasedAfterTerminateStartsNoTimer) {
    YX11TestHost first(1000, 700);
    ASSERT_TRUE(first.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YX11TestHost second(1000, 700);
    Controller c;
    vst3::IPlugView* one = c.CreateView();
    vst3::IPlugView* two = c.CreateView();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    YVST3TestFrame frameOne, frameTwo;
    one->setFrame(&frameOne);
    two->setFrame(&frameTwo);
    ASSERT_EQ(one->attached(reinterpret_cast<void*>(uintptr_t(first.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    ASSERT_EQ(two->attached(reinterpret_cast<void*>(uintptr_t(second.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    ASSERT_EQ(frameTwo.timers.size(), 2u);
    c.controller->terminate();
    EXPECT_EQ(frameTwo.timers.size(), 1u);
    two->removed();
    two->release();
    EXPECT_EQ(frameOne.timers.size(), 1u);
    one->removed();
    one->release();
    EXPECT_TRUE(frameOne.timers.empty());
}

// A host context that offers the run loop, as hosts do for plug-ins without
// an open editor.
struct RunLoopContext : YVST3TestFrame {
    using YVST3TestFrame::YVST3TestFrame;
};

TEST(YVST3EditorTests, TheHostContextsRunLoopIsPreferredAndARefusedTimerIsReported) {
    YX11TestHost host(900, 700);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    RunLoopContext context;
    Controller c(static_cast<vst3::IPlugFrame*>(&context));
    vst3::IPlugView* view = c.CreateView();
    ASSERT_NE(view, nullptr);
    YVST3TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    // The GUI's timer beside the component's, which stays when the view goes.
    EXPECT_EQ(context.timers.size(), 2u);
    EXPECT_TRUE(frame.timers.empty());
    view->removed();
    EXPECT_EQ(context.timers.size(), 1u);

    context.refuseTimers = true;
    view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("run loop refused"), std::string::npos);
    view->removed();
    view->release();
}

// Counts the GUI ticks.
class TickCounter : public YEventReceiver {
public:
    void OnTick(YTimerRecord*) { ++ticks; }
    int ticks = 0;
};

TEST(YVST3EditorTests, TheFactorysContextRunsTheGUITickWithNoEditorOpen) {
    Controller c;
    RunLoopContext context;
    vst3::IPluginFactory* factory = GetProductFactory();
    ASSERT_NE(factory, nullptr);
    void* found = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::IPluginFactory3::iid.data(), &found), vst3::kResultOk);
    auto* factory3 = static_cast<vst3::IPluginFactory3*>(found);
    EXPECT_EQ(factory3->setHostContext(static_cast<vst3::IPlugFrame*>(&context)), vst3::kResultOk);
    ASSERT_EQ(context.timers.size(), 1u);
    TickCounter counter;
    YWindows::Get()->timerEvent.ConnectHandler(&counter, &TickCounter::OnTick);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (counter.ticks < 2 && std::chrono::steady_clock::now() < end) {
        context.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(counter.ticks, 2);
    // Another context takes the timer off the first one's run loop.
    factory3->setHostContext(nullptr);
    EXPECT_TRUE(context.timers.empty());
    factory3->release();
    factory->release();
}

TEST(YVST3EditorTests, WithoutAnXServerNoViewIsOfferedAndTheFailureIsToldOnce) {
    YScopedEnvironment environment("DISPLAY", std::nullopt);
    Controller c;
    EXPECT_EQ(c.CreateView(), nullptr);
    EXPECT_EQ(c.CreateView(), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Could not initialize the GUI subsystem.", 0), 0u);
}

} // namespace

namespace {

std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(entry.path().string());
    return files;
}

} // namespace

// Ctrl and Shift (+Alt) clicks on a caption are developer tools that write
// screenshots and structure dumps; the shipped product's editor has none.
TEST(YVST3EditorTests, TheEditorWritesNoScreenshotOrStructureDumpOnDeveloperClicks) {
    YX11TestHost host(900, 700);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    Controller c;
    vst3::IPlugView* view = c.CreateView();
    ASSERT_NE(view, nullptr);
    YVST3TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID"),
              vst3::kResultOk);
    YControl* root = static_cast<YVST3EditorView*>(view)->GetWindow()->GetRoot();
    ASSERT_NE(root, nullptr);
    host.Pump(2000, [&] {
        frame.Pump();
        return host.Capture().At(92, 176) == BackgroundAt(1800, 92, 176);
    });
    const std::set<std::string> before = FilesBelow(c.folder.Path());
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "Ctrl+Shift+Alt" : "Ctrl+Shift");
        const uint8_t held = kModifierCtrl | kModifierShift | (alt ? kModifierAlt : 0);
        X11TestInput::Key(host.Display(), 0xffe3, true);          // Control_L
        X11TestInput::Key(host.Display(), 0xffe1, true);          // Shift_L
        if (alt) X11TestInput::Key(host.Display(), 0xffe9, true); // Alt_L
        host.Pump(2000, [&] { return (root->GetModifierKeys() & held) == held; });
        EXPECT_EQ(root->GetModifierKeys() & held, held);
        root->OnCollapseButtonPress();
        if (alt) X11TestInput::Key(host.Display(), 0xffe9, false);
        X11TestInput::Key(host.Display(), 0xffe1, false);
        X11TestInput::Key(host.Display(), 0xffe3, false);
        host.Pump(200, [&] {
            frame.Pump();
            return false;
        });
    }
#ifdef YLIB_DEVELOPER_TOOLS
    EXPECT_NE(FilesBelow(c.folder.Path()), before) << "a developer build saves them";
#else
    EXPECT_EQ(FilesBelow(c.folder.Path()), before);
#endif
    EXPECT_EQ(view->removed(), vst3::kResultOk);
    view->release();
}

// Escape in the editor, typed into its window or passed on by the host's
// key handling, leaves the editor in the host's window: only the host closes
// it (a host that only hides its window would show it blank from then on).
TEST(YVST3EditorTests, EscapeLeavesTheEditorShown) {
    EmbeddedEditor e;
    e.Open();
    if (HasFatalFailure()) return;
    YControl* root = e.Root();
    ASSERT_NE(root, nullptr);
    const auto shown = [&] { return e.host.Capture().At(92, 176) == BackgroundAt(1800, 92, 176); };
    e.Pump(2000, shown);
    ASSERT_TRUE(shown());
    // A click on the background gives the editor the focus.
    e.Click(92, 176);
    e.Pump(2000, [&] { return root->Has(YControlFlag::WindowFocused); });
    ASSERT_TRUE(root->Has(YControlFlag::WindowFocused));
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "typed" : "from the host");
        if (round == 0) {
            X11TestInput::Key(e.host.Display(), 0xff1b, true); // Escape
            X11TestInput::Key(e.host.Display(), 0xff1b, false);
        } else {
            e.view->onKeyDown(0, 6, 0); // the host's escape key
            e.view->onKeyUp(0, 6, 0);
        }
        e.Pump(500);
        EXPECT_TRUE(root->Has(YControlFlag::HasNativeWindow));
        EXPECT_TRUE(root->IsWindowVisible());
        EXPECT_TRUE(shown());
    }
    EXPECT_EQ(e.view->removed(), vst3::kResultOk);
}

// The power switch and the A/B buttons of the product's top bar, clicked
// with the X server's test input: bypass reaches the host's bypass
// parameter and back, B lights for the other snapshot and A for the first.
TEST(YVST3EditorTests, ThePowerSwitchAndTheABButtonsActOnThePlugIn) {
    EmbeddedEditor e;
    const vst3::ParamID gainIn = ParameterId(*e.c.controller, "Gain in");
    ASSERT_EQ(e.c.controller->setParamNormalized(gainIn, 0.0), vst3::kResultOk);
    e.Open();
    if (HasFatalFailure()) return;
    const auto click = [&](int32_t x, int32_t y) {
        e.Click(x, y);
        e.Pump(300);
    };
    using Adapter = YAudioPluginVST3Adapter;
    EXPECT_EQ(e.c.controller->getParamNormalized(Adapter::kBypassId), 0.0);
    // The power switch (SwPWR at 196,276, 88 pixels square).
    click(240, 320);
    e.Pump(2000, [&] { return e.c.controller->getParamNormalized(Adapter::kBypassId) == 1.0; });
    EXPECT_EQ(e.c.controller->getParamNormalized(Adapter::kBypassId), 1.0);
    e.host.SaveScreenshot(e.host.Capture(), "VST3EditorBypassed");
    click(240, 320);
    e.Pump(2000, [&] { return e.c.controller->getParamNormalized(Adapter::kBypassId) == 0.0; });
    EXPECT_EQ(e.c.controller->getParamNormalized(Adapter::kBypassId), 0.0);

    // B (45,5) lights and A (5,5) goes dark; A again brings them back.
    const auto lit = [&](const char* strip, int32_t x) {
        return ShownFrame(e.host.Capture(), strip, x, 5, 36, 0.5);
    };
    EXPECT_EQ(lit("A", 5), 1);
    EXPECT_EQ(lit("B", 45), 0);
    click(63, 23);
    e.Pump(2000, [&] { return lit("B", 45) == 1; });
    EXPECT_EQ(lit("B", 45), 1);
    EXPECT_EQ(lit("A", 5), 0);
    click(23, 23);
    e.Pump(2000, [&] { return lit("A", 5) == 1; });
    EXPECT_EQ(lit("A", 5), 1);
    EXPECT_EQ(e.view->removed(), vst3::kResultOk);
    EXPECT_TRUE(warnings.empty());
}

namespace {

YControl* ChildNamed(YControl& panel, const char* id) {
    for (int32_t i = 0; i < panel.GetChildCount(); ++i)
        if (panel.GetChild(i)->GetId().ToUtf8() == id) return panel.GetChild(i);
    return nullptr;
}

} // namespace

// The product's description rows against its multiparameters: help texts
// from their Info, the GR meter without mouse input, the stepped Recovery
// knob dragged only (no text entry), and the two level bars ("hideonbypass")
// hidden while the plug-in is bypassed.
TEST(YVST3EditorTests, TheProductsControlsFollowTheirMultiParameters) {
    EmbeddedEditor e;
    e.Open();
    if (HasFatalFailure()) return;
    YControl* panel = e.Root();
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* id;
        const char* help; // a part of the help text; null: none
        bool mouse;
    };
    for (const Case& k :
         {Case{"1", "controls the input gain", true}, Case{"4", "recovery time options", true},
          Case{"10", nullptr, false}, Case{"bypass", nullptr, true}}) {
        YControl* control = ChildNamed(*panel, k.id);
        ASSERT_NE(control, nullptr) << k.id;
        if (k.help) {
            EXPECT_NE(control->help.ToUtf8().find(k.help), std::string::npos)
                << k.id << ": " << control->help.ToUtf8();
        }
        EXPECT_EQ(!control->Has(YControlFlag::MouseTransparent), k.mouse) << k.id;
    }
    auto* recovery = dynamic_cast<YValueControl*>(ChildNamed(*panel, "4"));
    auto* gainIn = dynamic_cast<YValueControl*>(ChildNamed(*panel, "1"));
    ASSERT_TRUE(recovery && gainIn);
    EXPECT_FALSE(recovery->valueFlags & YValueControl::kTextEntry);
    EXPECT_TRUE(gainIn->valueFlags & YValueControl::kTextEntry);

    using Adapter = YAudioPluginVST3Adapter;
    YControl* level = ChildNamed(*panel, "11");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->Has(YControlFlag::Visible));
    // The power switch (SwPWR at 196,276, 88 pixels square).
    e.Click(240, 320);
    e.Pump(2000, [&] { return !level->Has(YControlFlag::Visible); });
    EXPECT_EQ(e.c.controller->getParamNormalized(Adapter::kBypassId), 1.0);
    EXPECT_FALSE(level->Has(YControlFlag::Visible));
    EXPECT_FALSE(ChildNamed(*panel, "12")->Has(YControlFlag::Visible));
    e.Click(240, 320);
    e.Pump(2000, [&] { return level->Has(YControlFlag::Visible); });
    EXPECT_TRUE(level->Has(YControlFlag::Visible));
    EXPECT_EQ(e.view->removed(), vst3::kResultOk);
}

namespace {

// The host's component handler: records the edit calls in order.
class EditRecorder : public YVST3TestHost::Unowned<vst3::IComponentHandler> {
public:
    vst3::tresult beginEdit(vst3::ParamID id) override {
        calls.push_back({'b', id, 0});
        return vst3::kResultOk;
    }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override {
        calls.push_back({'p', id, value});
        return vst3::kResultOk;
    }
    vst3::tresult endEdit(vst3::ParamID id) override {
        calls.push_back({'e', id, 0});
        return vst3::kResultOk;
    }
    vst3::tresult restartComponent(int32_t) override { return vst3::kResultOk; }
    struct Call {
        char kind;
        vst3::ParamID id;
        double value;
    };
    std::vector<Call> calls;
};

} // namespace

// Dragging "Gain in" up is one edit for the host: begin, rising values, end.
// Loading the state from before the drag, with the editor open, is none.
TEST(YVST3EditorTests, ADragOnAKnobIsOneEditOfItsParameterForTheHostAndALoadNone) {
    // Made first: the controller holds it until the editor goes.
    EditRecorder recorder;
    EmbeddedEditor e;
    ASSERT_EQ(e.c.controller->setComponentHandler(&recorder), vst3::kResultOk);
    const vst3::ParamID gainIn = ParameterId(*e.c.controller, "Gain in");
    void* found = nullptr;
    ASSERT_EQ(e.c.controller->queryInterface(vst3::IComponent::iid.data(), &found), vst3::kResultOk);
    auto* component = static_cast<vst3::IComponent*>(found);
    YVST3TestHost::MemoryStream before;
    EXPECT_EQ(component->getState(&before), vst3::kResultOk);
    e.Open();
    if (HasFatalFailure()) {
        component->release();
        return;
    }
    // The knob's centre (KNA at 290,106, 240 pixels square).
    X11TestInput::MoveTo(e.host.Display(), e.host.Window(), 410, 226);
    e.Pump(100);
    X11TestInput::Button(e.host.Display(), 1, true);
    e.Pump(100);
    for (int32_t step = 1; step <= 5; ++step) {
        X11TestInput::MoveTo(e.host.Display(), e.host.Window(), 410, 226 - 10 * step);
        e.Pump(50);
    }
    X11TestInput::Button(e.host.Display(), 1, false);
    e.Pump(2000, [&] { return !recorder.calls.empty() && recorder.calls.back().kind == 'e'; });
    std::string kinds;
    double last = -1;
    bool rising = true;
    for (const EditRecorder::Call& call : recorder.calls) {
        if (call.id != gainIn) continue;
        kinds += call.kind;
        if (call.kind == 'p') {
            rising = rising && call.value > last;
            last = call.value;
        }
    }
    ASSERT_GE(kinds.size(), 3u) << kinds;
    EXPECT_EQ(kinds.front(), 'b') << kinds;
    EXPECT_EQ(kinds.back(), 'e') << kinds;
    EXPECT_EQ(kinds.find_first_not_of('p', 1), kinds.size() - 1) << kinds;
    EXPECT_TRUE(rising);
    EXPECT_GT(last, 0.4);

    recorder.calls.clear();
    before.position = 0;
    EXPECT_EQ(component->setState(&before), vst3::kResultOk);
    component->release();
    e.Pump(500);
    EXPECT_NEAR(e.c.controller->getParamNormalized(gainIn), 0.4, 1e-6);
    for (const EditRecorder::Call& call : recorder.calls) ADD_FAILURE() << call.kind << " " << call.id;
    EXPECT_EQ(e.view->removed(), vst3::kResultOk);
    e.c.controller->setComponentHandler(nullptr);
}

// A host that runs no block (the plug-in not activated, as while a host's
// engine stands): the value it sets reaches the editor, a drag starts from
// it, and the host reads the drag's last value back, not the one it set.
TEST(YVST3EditorTests, WithNoBlocksAHostValueReachesTheEditorAndTheEditorsDragReadsBack) {
    EditRecorder recorder;
    EmbeddedEditor e;
    ASSERT_EQ(e.c.controller->setComponentHandler(&recorder), vst3::kResultOk);
    const vst3::ParamID gainIn = ParameterId(*e.c.controller, "Gain in");
    e.Open();
    if (HasFatalFailure()) return;
    auto* knob = dynamic_cast<YValueControl*>(ChildNamed(*e.Root(), "1"));
    ASSERT_TRUE(knob && knob->GetValue());
    ASSERT_EQ(e.c.controller->setParamNormalized(gainIn, 0.2), vst3::kResultOk);
    e.Pump(2000, [&] { return std::fabs(knob->GetValue()->GetNormalized() - 0.2) < 1e-6; });
    EXPECT_NEAR(knob->GetValue()->GetNormalized(), 0.2, 1e-6) << "the editor shows the host's value";
    EXPECT_NEAR(e.c.controller->getParamNormalized(gainIn), 0.2, 1e-9);

    // Up from the knob's centre (KNA at 290,106, 240 pixels square).
    X11TestInput::MoveTo(e.host.Display(), e.host.Window(), 410, 226);
    e.Pump(100);
    X11TestInput::Button(e.host.Display(), 1, true);
    e.Pump(100);
    for (int32_t step = 1; step <= 5; ++step) {
        X11TestInput::MoveTo(e.host.Display(), e.host.Window(), 410, 226 - 10 * step);
        e.Pump(50);
    }
    X11TestInput::Button(e.host.Display(), 1, false);
    e.Pump(2000, [&] { return !recorder.calls.empty() && recorder.calls.back().kind == 'e'; });
    std::vector<double> edits;
    for (const EditRecorder::Call& call : recorder.calls)
        if (call.id == gainIn && call.kind == 'p') edits.push_back(call.value);
    ASSERT_FALSE(edits.empty()) << "no edit reached the host";
    EXPECT_GT(edits.front(), 0.2);
    EXPECT_LT(edits.front(), 0.3) << "the drag starts from the host's value";
    EXPECT_NEAR(e.c.controller->getParamNormalized(gainIn), edits.back(), 1e-9)
        << "the host reads the editor's last edit";
    EXPECT_NEAR(knob->GetValue()->GetNormalized(), edits.back(), 1e-6);
    EXPECT_EQ(e.view->removed(), vst3::kResultOk);
    e.c.controller->setComponentHandler(nullptr);
}
