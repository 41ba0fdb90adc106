/*
 * Drives controls in native windows on an X server with synthetic pointer, button, key and drag
 * input, then checks what reached them. Input goes to the server, the host pumps the GUI until a
 * condition holds or a limit passes, and an assertion afterwards decides the result. The fixture
 * owns the X host and the GUI module, while the small control classes record clicks, releases and
 * dropped paths. Where a test adds children to an open window, it calls Relayout before it aims
 * input at them. Each window test deletes its own window, so that happens before the fixture goes.
 * The URI list test needs no display.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/YDrawer.h"
#include "gui/controls/YButton.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "testing/YGUITestControls.h"
#include "testing/YRecordingDialogs.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "platform/X11DropTarget.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YTestDeadline.h"
#include "testing/YX11TestHost.h"

namespace {

// X keysyms.
constexpr unsigned long kTab = 0xff09, kReturn = 0xff0d, kEscape = 0xff1b, kShift = 0xffe1, kF1 = 0xffbe;

// A coloured control that leaves keys to the base and counts its clicks.
class Field : public YControl {
public:
    Field(YControl* parent, const char* name, uint32_t colour, YPoint at, YPoint extent)
        : YControl(parent, YString::Static(name)), colour(colour) {
        position = at;
        size = extent;
        // With this flag cleared the field is meant to keep the extent it was given, which the
        // pointer positions and rectangles in the tests are worked out from.
        Clear(YControlFlag::GrowToMinimal);
        clickEvents[kLeftClick].ConnectMethod(this, &Field::OnClicked);
    }
    void Paint(YDrawer& drawer) override {
        const YPoint shown = GetEffectiveSize();
        // The corners are inclusive, hence the minus one: a width of 100 fills columns 0 to 99.
        // Copy writes the colour unblended, so a captured pixel can be compared with the colour
        // exactly.
        drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, colour, YMixingMode::Copy);
    }
    int32_t OnEvent(YInputEvent& event) override {
        // Releases are counted as the event arrives, clicks in a handler of their own, so a test
        // can tell a delivered release from a click that has yet to run.
        if (event.Type == kLeftUp) ++releases;
        return YControl::OnEvent(event);
    }
    bool OnDropFiles(const YStringArray& files) override {
        // A field without the flag hands the files to the base and records nothing, so an empty
        // list shows that this field did not take the drop.
        if (!Has(YControlFlag::AcceptsFiles)) return YControl::OnDropFiles(files);
        for (const YString& f : files) dropped.push_back(f.ToUtf8());
        return true;
    }
    void OnClicked(YClickRecord*) { ++clicks; }

    uint32_t colour;
    int32_t clicks = 0, releases = 0;
    std::vector<std::string> dropped;
};

// A window that may be resized in both directions.
class ResizableWindow : public Field {
public:
    using Field::Field;
    // The minimal size is measured before the answer is given. The 3 has two bits set, one for
    // each direction, and the resize test asserts both flags before it drags.
    uint8_t GetResizable() override {
        MeasureMinimalSize();
        return 3;
    }
};

class YControlWindowTests : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with gui
        // and system still null.
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        gui = std::make_unique<YGUIModuleFixture>();
        system = YGUIBasics::InstalledWindowSystem();
    }
    // A top-level window at (50, 50), shown and focused.
    template <typename W> W* OpenTopLevel(const char* name, YPoint extent) {
        auto* window = new W(gui->module.GetContextControl(), name, 0xFF303030, {}, extent);
        window->OpenWindow(nullptr, YString::Static("test"), true, {50, 50}, extent, false);
        window->Clear(YControlFlag::MoveToScreenCenter);
        window->Clear(YControlFlag::AutoSaveState);
        window->ShowWindow();
        // Wait until the window is mapped before asking for the focus: X refuses the input focus
        // to a window that is not viewable.
        host.Pump(1000, [&] { return system->IsVisible(*window) && Viewable(*window); });
        system->Focus(*window);
        host.Pump(1000, [&] { return window->Has(YControlFlag::WindowFocused); });
        return window;
    }
    // Asks the X server itself, since the window system's own idea of visibility can be ahead of
    // the server.
    bool Viewable(YControl& window) { return X11Window::IsMapped(host.Display(), system->GetHandle(window)); }
    // Coordinates count from the window's top left corner, not from the screen's.
    void MoveIn(YControl& window, int32_t x, int32_t y) {
        X11TestInput::MoveTo(host.Display(), system->GetHandle(window), x, y);
    }

    // Members are destroyed in reverse order, so the GUI module goes while the X host still
    // exists. Keep host declared first.
    YX11TestHost host{400, 300};
    std::unique_ptr<YGUIModuleFixture> gui;
    YWindowSystem* system = nullptr;
};

TEST_F(YControlWindowTests, AClickReachesItsHandlersOnTheNextTick) {
    auto* window = OpenTopLevel<Field>("window", {300, 200});
    auto* button = new Field(window, "button", 0xFFFF0000, {20, 20}, {100, 50});
    window->Relayout();
    // The button covers 20..119 by 20..69 in the window, so (60, 40) lies inside it.
    MoveIn(*window, 60, 40);
    X11TestInput::Button(host.Display(), 1, true);
    X11TestInput::Button(host.Display(), 1, false);
    // The window system alone delivers the press and the release...
    for (const YTestDeadline deadline(10); button->releases == 0 && !deadline.Passed();) {
        // Messages are processed directly here, without the host's pump, so that the GUI tick is
        // left to the explicit OnTimer call below. The wait runs in short slices and the loop ends
        // with the first release.
        system->ProcessMessages();
        host.Display().WaitForEvents(deadline.MillisecondsLeft(5));
    }
    // This has to be fatal: without a delivered release, the zero clicks expected next would prove
    // nothing.
    ASSERT_EQ(button->releases, 1);
    EXPECT_EQ(button->clicks, 0);
    // ...and the click runs with the GUI tick.
    YWindows::Get()->OnTimer();
    EXPECT_EQ(button->clicks, 1);
    delete window;
}

TEST_F(YControlWindowTests, TabAndShiftTabWalkTheRing) {
    auto* window = OpenTopLevel<Field>("window", {300, 200});
    std::vector<Field*> fields;
    // The fields start at x 10, 100 and 190 and are 80 wide, so they do not overlap, and the click
    // at (50, 30) lands in the first.
    for (int i = 0; i < 3; ++i)
        fields.push_back(new Field(window, "field", 0xFF00FF00, {10 + 90 * i, 10}, {80, 40}));
    window->Relayout();
    MoveIn(*window, 50, 30);
    X11TestInput::Button(host.Display(), 1, true);
    X11TestInput::Button(host.Display(), 1, false);
    host.Pump(1000, [&] { return window->focusControl == fields[0]; });
    // The Tab steps count from the first field, so the test stops here if the click did not focus
    // it.
    ASSERT_EQ(window->focusControl, fields[0]);
    host.Key(kTab);
    host.Pump(1000, [&] { return window->focusControl == fields[1]; });
    EXPECT_EQ(window->focusControl, fields[1]);
    // Shift is held around the Tab and let go before the pump. X stamps a key event with the
    // modifiers held when it was generated, so the Tab still counts as shifted when it is read
    // later.
    X11TestInput::Key(host.Display(), kShift, true);
    host.Key(kTab);
    X11TestInput::Key(host.Display(), kShift, false);
    host.Pump(1000, [&] { return window->focusControl == fields[0]; });
    EXPECT_EQ(window->focusControl, fields[0]);
    delete window;
}

// Presses keys once the modal window it watches has the focus.
class KeysInModalLoop : public ControlTimer {
public:
    // ShowModal blocks the test, so the keys have to come from a timer that fires inside its loop.
    // The host and window are held by reference and must outlive the running timer.
    KeysInModalLoop(YX11TestHost& host, YControl& window, std::vector<unsigned long> keys)
        : host(host), window(window), keys(std::move(keys)) {}
    // A tick without the focus asks for it and returns, and a later tick sends the keys. Keys sent
    // earlier could go to another window.
    void OnTimer() override {
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        if (!window.Has(YControlFlag::WindowFocused)) {
            system->Focus(window);
            return;
        }
        if (sent) return;
        // Set before the keys go out, so that a further tick, even one during the sending, does
        // not press them again.
        sent = true;
        for (unsigned long key : keys) host.Key(key);
    }
    YX11TestHost& host;
    YControl& window;
    std::vector<unsigned long> keys;
    bool sent = false;
};

TEST_F(YControlWindowTests, EnterPressesTheDefaultButtonAndEscapeCancelsAModalWindow) {
    struct Case {
        unsigned long key;
        int32_t result;
        int32_t okClicks;
    };
    // Enter must end the dialog with 1 and run the OK handler once; Escape must end it with 2 and
    // leave that handler alone. Each case gets a fresh dialog and a fresh counter.
    for (const Case& c : {Case{kReturn, 1, 1}, Case{kEscape, 2, 0}}) {
        auto* dialog = new Field(gui->module.GetContextControl(), "dialog", 0xFF202020, {}, {300, 150});
        dialog->OpenWindow(nullptr, YString::Static("dialog"), true, {60, 60}, {300, 150}, false);
        dialog->Clear(YControlFlag::AutoSaveState);
        int32_t okClicks = 0;
        dialog->AddOkCancelButtons(
            0, nullptr, [&] { ++okClicks; }, nullptr);
        KeysInModalLoop keys(host, *dialog, {c.key});
        // The timer must run before ShowModal is entered, as nothing else in the test would close
        // the dialog.
        keys.Start(20);
        EXPECT_EQ(dialog->ShowModal(), c.result) << c.key;
        // Stopped before the dialog is deleted, because the timer refers to it.
        keys.Stop();
        EXPECT_EQ(okClicks, c.okClicks) << c.key;
        EXPECT_FALSE(system->IsVisible(*dialog));
        delete dialog;
    }
}

TEST_F(YControlWindowTests, F1OverAControlOpensItsHelp) {
    YRecordingDialogs dialogs;
    auto* window = OpenTopLevel<Field>("window", {300, 200});
    auto* knob = new Field(window, "knob", 0xFF0000FF, {100, 50}, {80, 80});
    knob->SetHelp(YString::Static("Turns the level."));
    window->Relayout();
    MoveIn(*window, 140, 90);
    // Gives the pointer move time to arrive, so that the knob is under the pointer when F1 is
    // pressed. (140, 90) is the middle of its 100..179 by 50..129.
    host.Pump(200);
    host.Key(kF1);
    host.Pump(1000, [&] { return !dialogs.pages.empty(); });
    // Fatal, because the next line indexes the first page.
    ASSERT_EQ(dialogs.pages.size(), 1u);
    EXPECT_NE(dialogs.pages[0].FindNoCase(YString::Static("Turns the level."), 0), -1);
    delete window;
}

TEST_F(YControlWindowTests, DraggingTheBorderResizesTheWindowLiveWithinItsLimits) {
    auto* window = OpenTopLevel<ResizableWindow>("window", {300, 200});
    window->minimalClientSize = {200, 150};
    window->maximalSize = {500, 400};
    // Marks the cached minimal size as stale, so that the new limits are taken up by the relayout.
    window->Clear(YControlFlag::MinimalSizeValid);
    window->Relayout();
    ASSERT_TRUE(window->Has(YControlFlag::ResizableX) && window->Has(YControlFlag::ResizableY));
    const unsigned long handle = system->GetHandle(*window);
    // Reads the size from the X server, so the test compares the real window as well as the
    // control's own size.
    auto geometry = [&] {
        X11Window::Geometry g;
        X11Window::GetGeometry(host.Display(), handle, g);
        return YPoint{g.width, g.height};
    };
    MoveIn(*window, 298, 198);
    host.Pump(100);
    X11TestInput::Button(host.Display(), 1, true);
    host.Pump(300, [&] { return window->resizeDragBorders != 0; });
    // Two bits are set because a grab at the bottom right corner drags two borders at once.
    ASSERT_EQ(window->resizeDragBorders, 0x0A);
    // Adding the grab's 2 pixels, 398 gives a width of 400; 700 gives 702, cut to 500; 20 gives
    // 22, raised to 200. The last case returns between the limits and must give 350 again, so
    // clamping may not shift the grab.
    struct Case {
        YPoint to, size;
    };
    // The grab sits 2 pixels inside the corner; the frame follows the
    // pointer between the minimal and the maximal size.
    for (const Case& c : {Case{{398, 248}, {400, 250}}, Case{{700, 600}, {500, 400}},
                          Case{{20, 20}, {200, 150}}, Case{{348, 298}, {350, 300}}}) {
        MoveIn(*window, c.to.x, c.to.y);
        // Both sizes are awaited while the button is still down, since the control and the X
        // window need not change at the same moment.
        host.Pump(1000, [&] { return window->size == c.size && geometry() == c.size; });
        EXPECT_EQ(window->size, c.size) << c.to.x;
        EXPECT_EQ(geometry(), c.size) << c.to.x;
    }
    X11TestInput::Button(host.Display(), 1, false);
    host.Pump(300, [&] { return window->resizeDragBorders == 0; });
    EXPECT_EQ(window->resizeDragBorders, 0);
    EXPECT_EQ(window->size, (YPoint{350, 300}));
    delete window;
}

TEST_F(YControlWindowTests, FilesDropOnTheNearestControlThatAcceptsThem) {
    auto* window = OpenTopLevel<Field>("window", {300, 200});
    auto* panel = new Field(window, "panel", 0xFF404040, {0, 0}, {300, 200});
    auto* slot = new Field(panel, "slot", 0xFF808080, {50, 50}, {100, 60});
    panel->Set(YControlFlag::AcceptsFiles);
    window->MarkAcceptsFiles();
    window->Relayout();
    window->RepaintNow();
    host.Pump(300);
    X11TestDragSource source;
    ASSERT_TRUE(source.IsReady());
    // (80, 70) lies in the slot, which covers 50..149 by 50..109. The drag below names the same
    // point from the screen's origin: the window opened at (50, 50), which gives (130, 120).
    MoveIn(*window, 80, 70);
    host.Pump(100);
    source.Begin(
        system->GetHandle(*window), 130, 120,
        "file:///tmp/a%20b.txt\r\n# comment\r\nhttp://example.org/x\r\nfile://localhost/etc/hosts\r\n", true);
    // Source and target talk by messages in this one thread, so both must be pumped in turn or
    // neither gets its answer.
    for (const YTestDeadline deadline(10); !source.accepted && !deadline.Passed();) {
        host.Pump(10);
        source.Pump();
    }
    EXPECT_TRUE(source.accepted);
    source.Drop();
    for (const YTestDeadline deadline(10); !source.finished && !deadline.Passed();) {
        host.Pump(10);
        source.Pump();
    }
    EXPECT_TRUE(source.finished);
    EXPECT_TRUE(source.succeeded);
    // The slot does not take files: its panel does.
    EXPECT_TRUE(slot->dropped.empty());
    EXPECT_EQ(panel->dropped, (std::vector<std::string>{"/tmp/a b.txt", "/etc/hosts"}));

    // A drag that offers no file list is refused.
    X11TestDragSource text;
    text.Begin(system->GetHandle(*window), 130, 120, "just text", false);
    // A refusal offers no change to wait for, so the drag gets a fixed number of rounds in which
    // it could wrongly be accepted.
    for (int i = 0; i < 50; ++i) {
        host.Pump(10);
        text.Pump();
    }
    EXPECT_FALSE(text.accepted);
    delete window;
}

TEST(X11DropTargetTests, OnlyLocalFileUrisBecomePaths) {
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    // Escapes are decoded, %2F to a slash and %41 to A. A foreign host, a cut-off escape, a zero
    // byte and a relative path yield nothing. A line starting with # is skipped, and the last line
    // counts even without a line end.
    for (const Case& c : {Case{"file:///a/b\n", {"/a/b"}}, Case{"file:///x%2Fy%41\r\n", {"/x/yA"}},
                          Case{"file://otherhost/etc/passwd\n", {}}, Case{"file:///bad%2\n", {}},
                          Case{"file:///nul%00byte\n", {}}, Case{"file:relative\n", {}},
                          Case{"#file:///commented\nfile:///kept", {"/kept"}}})
        EXPECT_EQ(X11DropTarget::ParseUriList(c.list), c.paths) << c.list;
}

TEST_F(YControlWindowTests, LayoutsOnScreenGiveTheirRectangles) {
    // An editor-sized root in the host window, with a band at the top, a
    // grid and a row filling the rest.
    auto* root = new Field(gui->module.GetContextControl(), "root", 0xFF101010, {}, {400, 300});
    constexpr uint32_t kColours[] = {0xFFE04040, 0xFF40E040, 0xFF4040E0, 0xFFE0E040, 0xFF40E0E0, 0xFFE040E0};
    auto* top = new YSideLayout(root, 2);
    auto* title = new Field(root, "title", kColours[0], {}, {100, 30});
    // The title stretches over the full width and keeps its height of 30; the label's ratio of
    // zero below keeps both its measures.
    title->layoutRatio = {100, 0};
    top->Add(*title);
    auto* grid = new YGridLayout(root, 2);
    auto* label = new Field(root, "label", kColours[1], {}, {80, 40});
    label->layoutRatio = {0, 0};
    auto* value = new Field(root, "value", kColours[2], {}, {60, 40});
    grid->Add(*label);
    grid->Add(*value);
    auto* row = new YObjectLayout(root, 0);
    std::vector<Field*> pads;
    for (int i = 0; i < 3; ++i) {
        pads.push_back(new Field(root, "pad", kColours[3 + i], {}, {20, 20}));
        // The shares are 100, 200 and 300 of 600. Of 392 pixels that is 65.3, 130.7 and 196, and
        // the expected widths are 65, 130 and 197, so the last pad takes up the rounding.
        pads.back()->layoutRatio = {100 * (i + 1), 100};
        row->Add(*pads.back());
    }
    root->CreateNativeWindow(YString::Static("layouts"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    // The bottom right pixel belongs to the last pad, so its colour shows that the layout has
    // reached the screen.
    host.Pump(2000, [&] { return host.Capture().At(399, 299) == kColours[5]; });
    const YBitmap shot = host.Capture();
    // Saved before the checks, so a failed run leaves a picture to look at.
    host.SaveScreenshot(shot, "ControlLayouts");
    // The rectangles the arithmetic gives (gap 4): the band 0..29, the grid
    // row 34..73 with a fixed column of 80 and the rest, then the row
    // sharing 400 - 8 by 100, 200, 300.
    struct Case {
        const char* what;
        const Field* control;
        YRect placed;
    };
    for (const Case& c :
         {Case{"title", title, {0, 0, 399, 29}}, Case{"label", label, {0, 34, 79, 73}},
          Case{"value", value, {84, 34, 399, 73}}, Case{"first pad", pads[0], {0, 78, 64, 299}},
          Case{"second pad", pads[1], {69, 78, 198, 299}}, Case{"third pad", pads[2], {203, 78, 399, 299}}}) {
        const YRect at{c.control->totalPosition.x, c.control->totalPosition.y,
                       c.control->totalPosition.x + c.control->size.x - 1,
                       c.control->totalPosition.y + c.control->size.y - 1};
        EXPECT_EQ(at, c.placed) << c.what;
        // Two opposite corners are enough to catch a rectangle that is painted one pixel short on
        // one of its sides.
        for (YPoint p : {YPoint{c.placed.x1, c.placed.y1}, YPoint{c.placed.x2, c.placed.y2}})
            EXPECT_EQ(shot.At(p.x, p.y), c.control->colour) << c.what << " at " << p.x << "," << p.y;
    }
    // Between the band and the grid lies the root's own background.
    EXPECT_EQ(shot.At(200, 31), root->colour);
    delete root;
}

} // namespace
