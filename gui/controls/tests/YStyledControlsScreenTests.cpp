#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YComboEdit.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YListControl.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YMenuBar.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YSelector.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YTextListItem.h"
#include "gui/controls/YTracker.h"
#include "gui/controls/YTreeControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YGUITestRooms.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace YStyledControlsScreenTestsDetail {

// A module painting with the built-in textured style, in software or GL.
struct BuiltInStyleGUI {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YTexturedStyle* style = new YTexturedStyle;
    int32_t savedEnable;
    explicit BuiltInStyleGUI(int32_t enable) {
        YFont::InitializeLibrary();
        auto library = LoadBuiltInStylePack();
        style->SetResources(std::move(library));
        style->LoadSettings(YXMLItem());
        module.InitializeGUI(nullptr, style);
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = enable;
    }
    ~BuiltInStyleGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

template <typename C> C* Place(C* control, YRect r) {
    control->position = {r.x1, r.y1};
    control->size = {r.x2, r.y2};
    control->Clear(YControlFlag::GrowToMinimal);
    return control;
}

// Whether the plain painters' colours cover a twentieth of the screen
// rectangle (x, y, width, height) or more: they fill what they paint, while
// a style's antialiased edges meet them now and then.
bool PaintedPlainly(const YBitmap& shot, YRect r, std::initializer_list<uint32_t> colours) {
    int32_t found = 0;
    for (int32_t y = r.y1; y < r.y1 + r.y2; ++y)
        for (int32_t x = r.x1; x < r.x1 + r.x2; ++x)
            for (uint32_t c : colours)
                if ((shot.At(x, y) | 0xFF000000u) == c) ++found;
    return found >= r.x2 * r.y2 / 20;
}

YRect ScreenRect(const YControl& c) {
    const YControl& window = *c.GetRoot();
    const YPoint shown = c.GetEffectiveSize();
    const YPoint origin = window.Has(YControlFlag::ShownAsWindow) ? window.position : YPoint{0, 0};
    return {origin.x + c.totalPosition.x, origin.y + c.totalPosition.y, shown.x, shown.y};
}

// Whether a pixel is the plain painters' translucent highlight (0x803070C0)
// over the unhighlighted pixel, within rounding.
bool PlainHighlight(uint32_t shown, uint32_t under) {
    for (int32_t shift : {0, 8, 16}) {
        const int32_t blend =
            (int32_t((under >> shift) & 0xFF) * 127 + int32_t((0x3070C0u >> shift) & 0xFF) * 128) >> 8;
        if (std::abs(int32_t((shown >> shift) & 0xFF) - blend) > 2) return false;
    }
    return true;
}

// A window of the built-in style of the given size, to be shown in a host.
YControl* NewWindow(BuiltInStyleGUI& gui, YPoint size) {
    auto* window =
        Place(new YControl(gui.module.GetContextControl(), YString("window")), {0, 0, size.x, size.y});
    window->controlType = 2;
    return window;
}

// Embeds the window in the host's and paints it.
bool ShowInHost(YX11TestHost& host, YControl& window, const char* name) {
    window.CreateNativeWindow(YString::FromUtf8(name), false, {}, window.size, nullptr, true);
    if (!window.SetHostParent(host.Window())) return false;
    window.ShowWindow();
    host.Pump(500);
    window.RepaintNow();
    host.Pump(300);
    return true;
}

} // namespace YStyledControlsScreenTestsDetail

using namespace YStyledControlsScreenTestsDetail;

// Under the built-in style the edit, its scroll bar, a scroll bar, a menu
// bar and an open menu paint through the style's elements, not the plain
// faces kept for windows without a textured style; the bar's mouse handling
// and sizes are the style's. Software and GL windows.
TEST(YStyledControlsScreenTests, EditsScrollBarsMenusAndMenuBarsPaintThroughTheBuiltInStyle) {
    const struct {
        int32_t enable;
        const char* name;
    } cases[] = {{0, "StyledControlsNeon"}, {1, "StyledControlsNeonOpenGL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YX11TestHost host(440, 300);
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        BuiltInStyleGUI gui(c.enable);
        auto* window =
            Place(new YControl(gui.module.GetContextControl(), YString("window")), {0, 0, 440, 300});
        window->controlType = 2;
        auto* line =
            Place(new YEdit(window, YString("line"), YString("Threshold -18 dB"), true), {10, 40, 260, 28});
        line->SetSelection(10, 13);
        auto* multi = Place(new YEdit(window, YString("multi"), YString()), {10, 78, 260, 92});
        multi->SetMultiLine(true);
        multi->SetText(
            YString("The release follows the programme: short after transients, longer on sustained "
                    "notes, so that the gain recovers without pumping.\nKnee 6 dB\nRatio 4:1\n"
                    "Attack 10 ms\nRelease auto"));
        auto* bar = Place(new YScrollBar(window, YString("bar"), 1, 0, 1000, 300, 100), {10, 180, 260, 16});
        auto* combo = Place(new YComboEdit(window, YString("combo"), YString("Program")), {10, 206, 260, 28});
        combo->SetItems({YString("Program"), YString("Peak"), YString("RMS")});
        auto* menuBar = Place(new YMenuBar(window, YString("menubar")), {0, 0, 440, 24});
        menuBar->AddEntry(new YMenuBarEntry(YLabelRef(YString("File"), 24), nullptr, false, true));
        menuBar->AddEntry(new YMenuBarEntry(YLabelRef(YString("Edit"), 24), nullptr, false, true));
        menuBar->AddEntry(new YMenuBarEntry(YLabelRef(YString("Help"), 24), nullptr, false, false));
        window->CreateNativeWindow(YString("styled"), false, {}, window->size, nullptr, true);
        ASSERT_TRUE(window->SetHostParent(host.Window()));
        window->ShowWindow();
        host.Pump(500);
        menuBar->SelectEntry(1);

        // The bar's sizes are the style's.
        EXPECT_EQ(bar->GetArrowLength(), gui.style->hscrollBar.arrowSize.x);
        EXPECT_EQ(bar->GetMinimalThumb(), gui.style->hscrollBar.locatorMinimum.x);

        auto* menu = new YMenu(window, YString("menu"));
        menu->AddItem(YListItem::FromTextAndIcon(YString("Copy settings"), -1, 1, false));
        menu->AddItem(YListItem::FromTextAndIcon(YString("Paste settings"), -1, 2, false));
        menu->AddSeparator();
        YListItem* checked = YListItem::FromTextAndIcon(YString("Linked stereo"), -1, 3, false);
        checked->checkState = 1;
        menu->AddItem(checked);
        YListItem* off = YListItem::FromTextAndIcon(YString("Oversampling"), -1, 4, false);
        off->enabled = false;
        menu->AddItem(off);
        host.MoveTo(290, 60);
        menu->ShowModeless();
        menu->SetCurrent(1);
        host.Pump(3000, [&] { return menu->IsWindowVisible(); });
        ASSERT_TRUE(menu->IsWindowVisible());
        host.Pump(500);
        window->RepaintNow();
        menu->RepaintNow();
        host.Pump(300);

        YBitmap shot;
        shot.Create(440, 300);
        X11Window::ReadPixels(host.Display(), host.Display().Root(), 0, 0, 440, 300, shot.GetPixels());
        host.SaveScreenshot(shot, c.name);
        EXPECT_FALSE(PaintedPlainly(shot, ScreenRect(*line), {0xFF1C2026u, 0xFF5A6270u}));
        EXPECT_FALSE(PaintedPlainly(shot, ScreenRect(*combo), {0xFF1C2026u, 0xFF5A6270u}));
        EXPECT_FALSE(PaintedPlainly(shot, ScreenRect(*multi), {0xFF1C2026u, 0xFF5A6270u}));
        ASSERT_TRUE(multi->GetVerticalBar()->IsVisibleInTree());
        for (const YControl* b :
             {static_cast<const YControl*>(bar), static_cast<const YControl*>(multi->GetVerticalBar())})
            EXPECT_FALSE(PaintedPlainly(shot, ScreenRect(*b), {0xFF22262Cu, 0xFF6C7686u}));
        EXPECT_FALSE(PaintedPlainly(shot, ScreenRect(*menuBar), {0xFF2A303Au, 0xFFE4E4E4u, 0xFF3070C0u}));
        EXPECT_FALSE(
            PaintedPlainly(shot, ScreenRect(*menu), {0xFF1E232Cu, 0xFFF2F2F2u, 0xFF3070C0u, 0xFF808080u}));
        // The disabled row's text is dimmer than an enabled row's.
        const auto brightest = [&](int32_t row) {
            const YRect r = menu->GetItemRect(row);
            int32_t most = 0;
            for (int32_t y = r.y1; y <= r.y2; ++y)
                for (int32_t x = r.x1 + 40; x <= r.x2 - 4; ++x) {
                    const uint32_t p = shot.At(menu->position.x + x, menu->position.y + y);
                    most = std::max(most, int32_t((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)));
                }
            return most;
        };
        EXPECT_LT(brightest(4), brightest(3) - 60);
        menu->CloseWithResult(2);
        host.Pump(300);
        delete menu;

        // A press on the track after the thumb pages on through the style.
        const int32_t position = bar->GetPosition();
        host.Click(10 + bar->GetThumbLast() + 20, 188);
        host.Pump(1000, [&] { return bar->GetPosition() != position; });
        EXPECT_EQ(bar->GetPosition(), position + bar->GetPageSize());

        // The field's keyboard window in the style.
        const YRect key = ScreenRect(*line->GetKeyboardButton());
        host.Click(key.x1 + key.x2 / 2, key.y1 + key.y2 / 2);
        host.Pump(3000,
                  [&] { return line->GetKeyboardWindow() && line->GetKeyboardWindow()->IsWindowVisible(); });
        YOnScreenKeyboard* keyboard = line->GetKeyboardWindow();
        ASSERT_NE(keyboard, nullptr);
        host.Pump(500);
        keyboard->RepaintNow();
        host.Pump(300);
        const YPoint extent = keyboard->GetEffectiveSize();
        YBitmap keys;
        keys.Create(extent.x, extent.y);
        X11Window::ReadPixels(host.Display(), host.Display().Root(), keyboard->position.x,
                              keyboard->position.y, extent.x, extent.y, keys.GetPixels());
        host.SaveScreenshot(keys, std::string(c.name) + "Keyboard");
        const YRect inner = ScreenRect(*line->GetKeyboardEdit());
        EXPECT_FALSE(PaintedPlainly(
            keys, {inner.x1 - keyboard->position.x, inner.y1 - keyboard->position.y, inner.x2, inner.y2},
            {0xFF1C2026u, 0xFF5A6270u}));
        keyboard->CloseWithResult(2);
        host.Pump(300);
        delete window;
    }
}

// Under the built-in style the current rows of a list and a tree, their
// check boxes, the tree's lines and expanders paint through the style's
// list painters, not the plain highlight. Software and GL windows.
TEST(YStyledControlsScreenTests, ListAndTreeRowsPaintThroughTheBuiltInStyle) {
    const struct {
        int32_t enable;
        const char* name;
    } cases[] = {{0, "StyledListsNeon"}, {1, "StyledListsNeonOpenGL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YX11TestHost host(440, 200);
        ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        BuiltInStyleGUI gui(c.enable);
        auto* window =
            Place(new YControl(gui.module.GetContextControl(), YString("window")), {0, 0, 440, 200});
        window->controlType = 2;
        auto* list = Place(new YListControl(window, YString("list")), {10, 10, 200, 180});
        auto* entries = new YArray<YListItemInterface*>;
        for (const char* name : {"Kick", "Snare", "Room kit", "Sub bass", "Lead vocal", "Gentle glue"})
            entries->Add(new YTextListItem(YString::FromUtf8(name)));
        list->itemSource = new YListInterfaceArray(entries, true);
        list->listFlags |= YListBox::kItemChecks;
        auto* tree = Place(new YTreeControl(window, YString("tree")), {220, 10, 210, 180});
        tree->listFlags |= YListBox::kItemChecks;
        YTreeNode* top = tree->MakeRoot();
        top->label.SetText(YString("Presets"));
        const auto node = [](YTreeNode* parent, const char* text, bool open, int32_t check) {
            auto* made = new YTreeNode;
            made->label.SetText(YString::FromUtf8(text));
            made->SetOpen(open);
            made->SetCheckState(check);
            return parent->AddChild(made);
        };
        YTreeNode* factory = node(top, "Factory", true, 0);
        node(factory, "Drums", false, 1);
        node(node(factory, "Vocals", false, 0), "Soft", false, 0);
        node(top, "User", false, 2);
        window->CreateNativeWindow(YString("lists"), false, {}, window->size, nullptr, true);
        ASSERT_TRUE(window->SetHostParent(host.Window()));
        window->ShowWindow();
        host.Pump(500);

        // XTest clicks make a list row and a tree node current.
        const YRect row = list->GetItemRect(2);
        host.Click(list->totalPosition.x + (row.x1 + row.x2) / 2,
                   list->totalPosition.y + (row.y1 + row.y2) / 2);
        host.Pump(1000, [&] { return list->GetCurrentIndex() == 2; });
        ASSERT_EQ(list->GetCurrentIndex(), 2);
        const int32_t treeRow =
            tree->totalPosition.y + tree->clientRect.y1 + 2 * tree->rowHeight + tree->rowHeight / 2;
        host.Click(tree->totalPosition.x + tree->clientRect.x2 - 30, treeRow);
        host.Pump(500);
        window->RepaintNow();
        host.Pump(300);
        const YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, c.name);

        const int32_t x = list->totalPosition.x + row.x2 - 8;
        const int32_t y = list->totalPosition.y + (row.y1 + row.y2) / 2;
        const YRect other = list->GetItemRect(4);
        EXPECT_FALSE(
            PlainHighlight(shot.At(x, y), shot.At(x, list->totalPosition.y + (other.y1 + other.y2) / 2)));
        const int32_t tx = tree->totalPosition.x + tree->clientRect.x2 - 8;
        EXPECT_FALSE(PlainHighlight(shot.At(tx, treeRow), shot.At(tx, treeRow + 2 * tree->rowHeight)));
        delete window;
    }
}

// Under the built-in style a tracker's marked band ends at its value, with
// the value text over the track and the pointer at the value; an interval
// tracker marks the range between its limits, a progress bar its progress;
// a press sets the value the style's geometry gives for the pointer.
TEST(YStyledControlsScreenTests, TrackersAndProgressBarsShowTheirValuesThroughTheBuiltInStyle) {
    YX11TestHost host(320, 220);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    BuiltInStyleGUI gui(0);
    YControl* window = NewWindow(gui, {320, 220});
    const auto tracker = [&](double v, int32_t y) {
        auto* value = new YValue(YValueCell<double>(v), 0, 1, "{0.2}");
        return Place(new YTracker(window, YString("t"), value, true), {10, y, 300, 24});
    };
    YTracker* quarter = tracker(0.25, 10);
    YTracker* threeQuarters = tracker(0.75, 44);
    auto* interval = Place(new YTracker(window, YString("i"), new YValue(YValueCell<double>(0.25), 0, 1),
                                        true, new YValue(YValueCell<double>(0.75), 0, 1), true),
                           {10, 78, 300, 24});
    auto* progress = Place(new YProgressBar(window, YString("p")), {10, 112, 300, 20});
    progress->value = 40;
    auto* full = Place(new YProgressBar(window, YString("f")), {10, 142, 300, 20});
    full->value = 100;
    ASSERT_TRUE(ShowInHost(host, *window, "trackers"));
    YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "TrackersNeon");

    // The band of the tracker at 0.25 ends near a quarter of the track: the
    // columns between a third and two fifths, clear of the value text in
    // the middle, show the unmarked track there and the band at 0.75.
    const auto row = [&](const YControl& c, int32_t x) {
        const YRect r = ScreenRect(c);
        return shot.At(r.x1 + x, r.y1 + r.y2 / 2) & 0xFFFFFF;
    };
    int32_t differing = 0;
    for (int32_t x = 100; x < 120; ++x) differing += row(*quarter, x) != row(*threeQuarters, x) ? 1 : 0;
    EXPECT_EQ(differing, 20) << "the marked band follows the value";
    EXPECT_EQ(row(*quarter, 110), row(*quarter, 250)) << "unmarked: the track's colour";
    EXPECT_EQ(row(*threeQuarters, 110), row(*threeQuarters, 30)) << "marked: the band's colour";
    EXPECT_EQ(row(*interval, 95), row(*threeQuarters, 30)) << "the interval is marked between its limits";
    EXPECT_EQ(row(*interval, 30), row(*quarter, 250)) << "and not below its bottom limit";
    EXPECT_NE(row(*progress, 100), row(*progress, 200));
    EXPECT_EQ(row(*full, 200), row(*progress, 100));
    // The value text stands over the track.
    const YRect middle = ScreenRect(*quarter);
    int32_t text = 0;
    for (int32_t y = middle.y1 + middle.y2 / 2 - 3; y <= middle.y1 + middle.y2 / 2 + 3; ++y)
        for (int32_t x = middle.x1 + 135; x < middle.x1 + 165; ++x)
            text += (shot.At(x, y) & 0xFFFFFF) != row(*quarter, 250) ? 1 : 0;
    EXPECT_GT(text, 60) << "no value text: " << text;

    // A press puts the value under the pointer as the style measures it.
    const YRect r = ScreenRect(*quarter);
    const double expected = gui.style->GetTrackerValueAt(*quarter, 200);
    host.Click(r.x1 + 200, r.y1 + 12);
    host.Pump(1000, [&] { return std::abs(quarter->GetValue()->GetNormalized() - 0.25) > 1e-9; });
    EXPECT_NEAR(quarter->GetValue()->GetNormalized(), expected, 1e-9);
    EXPECT_NEAR(expected, 0.67, 0.02);
    delete window;
}

// Skinned set areas and category selectors lie over an editor's image:
// the built-in style paints no frame into them.
TEST(YStyledControlsScreenTests, SkinnedSetAreasAndSelectorsGetNoStyleFrame) {
    YX11TestHost host(240, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    BuiltInStyleGUI gui(0);
    YControl* window = NewWindow(gui, {240, 120});
    YControl* area = MakeSkinnedSetArea(window, YString("set"), 80, 60);
    area->position = {20, 20};
    YControl* selector = MakeSkinnedCategorySelector(window, YString("menu"), 80, 60);
    selector->position = {130, 20};
    for (YControl* c : {area, selector}) c->Clear(YControlFlag::GrowToMinimal);
    ASSERT_TRUE(ShowInHost(host, *window, "skinned"));
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "SkinnedAreasNeon");
    // The window's own background, beside and inside both controls.
    const uint32_t background = shot.At(120, 100) & 0xFFFFFF;
    for (const YPoint at : {YPoint{21, 21}, YPoint{60, 50}, YPoint{98, 78}, YPoint{131, 21}, YPoint{208, 78}})
        EXPECT_EQ(shot.At(at.x, at.y) & 0xFFFFFF, background) << at.x << "," << at.y;
    delete window;
}

// "EnableUpperCase" upper-cases the texts of the controls that allow it: a
// panel's caption and a knob's name, never a button, a static label or a
// knob's value text.
TEST(YStyledControlsScreenTests, UpperCaseReachesTheControlsThatAllowIt) {
    YX11TestHost host(300, 140);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    BuiltInStyleGUI gui(0);
    YControl* window = NewWindow(gui, {300, 140});
    auto* panel = Place(new YPanel(window, YString("p"), true), {10, 10, 120, 40});
    panel->caption = YString("dynamics");
    panel->captionType = 2;
    auto* button =
        Place(new YButton(window, YString("b"), YLabelRef(YString("apply"), 24)), {10, 60, 120, 28});
    auto* label =
        Place(new YStatic(window, YString("s"), YLabelRef(YString("ratio"), 24), false), {10, 100, 120, 24});
    auto* knob = Place(YKnob::Create(window, YString("gain"), YString("gain"),
                                     new YValue(YValueCell<double>(0.5), 0, 1, "{0.2} dB"), true),
                       {160, 10, 120, 110});
    window->CreateNativeWindow(YString("upper"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    const auto shoot = [&](bool upper, const char* name) {
        YXMLItem settings;
        YVariant on;
        on.SetText(YString(upper ? "1" : "0"));
        settings.SetAttribute(YHashedString("EnableUpperCase"), on);
        gui.style->LoadSettings(settings);
        gui.style->LoadDefinition(&gui.module);
        window->InvalidateControl();
        host.Pump(500);
        window->RepaintNow();
        host.Pump(300);
        YBitmap shot = host.Capture();
        host.SaveScreenshot(shot, name);
        return shot;
    };
    const YBitmap lower = shoot(false, "UpperCaseOff");
    const YBitmap upper = shoot(true, "UpperCaseOn");
    const auto differs = [&](YRect r) {
        int32_t n = 0;
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x) n += lower.At(x, y) != upper.At(x, y) ? 1 : 0;
        return n;
    };
    const YRect p = ScreenRect(*panel), b = ScreenRect(*button), s = ScreenRect(*label),
                k = ScreenRect(*knob);
    const YPoint bands = gui.style->GetKnobTextBands(*knob);
    EXPECT_GT(differs({p.x1, p.y1, p.x1 + p.x2 - 1, p.y1 + p.y2 - 1}), 20) << "the panel's caption";
    EXPECT_EQ(differs({b.x1, b.y1, b.x1 + b.x2 - 1, b.y1 + b.y2 - 1}), 0) << "the button";
    EXPECT_EQ(differs({s.x1, s.y1, s.x1 + s.x2 - 1, s.y1 + s.y2 - 1}), 0) << "the static label";
    EXPECT_GT(differs({k.x1, k.y1, k.x1 + k.x2 - 1, k.y1 + bands.x - 1}), 20) << "the knob's name";
    EXPECT_EQ(differs({k.x1, k.y1 + k.y2 - bands.y, k.x1 + k.x2 - 1, k.y1 + k.y2 - 1}), 0)
        << "the knob's value text";
    delete window;
}

// Under the built-in style the selected cell of a selector is a gradient
// ("SelectorGradient"), framed when the selector asks for a frame.
TEST(YStyledControlsScreenTests, ASelectorsSelectedCellIsAGradientWithItsFrame) {
    YX11TestHost host(300, 120);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    BuiltInStyleGUI gui(0);
    YControl* window = NewWindow(gui, {300, 120});
    const auto selector = [&](int32_t y, uint8_t frame) {
        auto* s = Place(new YSelector(window, YString("s"), nullptr, false, false), {10, y, 280, 40});
        for (const char* name : {"Peak", "RMS", "Program"})
            s->AddItem(YLabelRef(YString::FromUtf8(name), 24));
        s->SetSelected(1, false);
        s->frameType = frame;
        return s;
    };
    YSelector* plain = selector(10, 0);
    YSelector* framed = selector(60, 1);
    ASSERT_TRUE(ShowInHost(host, *window, "selectors"));
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "SelectorsNeon");
    const YRect cell = plain->GetItem(1).rect;
    ASSERT_FALSE(cell.IsEmpty());
    const auto at = [&](const YControl& c, int32_t x, int32_t y) {
        const YRect r = ScreenRect(c);
        return shot.At(r.x1 + x, r.y1 + y) & 0xFFFFFF;
    };
    // The gradient: the cell's corners, clear of its text, differ.
    const uint32_t topLeft = at(*plain, cell.x1 + 6, cell.y1 + 4);
    EXPECT_TRUE(topLeft != at(*plain, cell.x1 + 6, cell.y2 - 4) ||
                topLeft != at(*plain, cell.x2 - 6, cell.y1 + 4))
        << "a plain fill";
    // The frame: the framed cell's edge differs from the plain one's.
    EXPECT_NE(at(*framed, cell.x1 + 1, (cell.y1 + cell.y2) / 2),
              at(*plain, cell.x1 + 1, (cell.y1 + cell.y2) / 2));
    EXPECT_EQ(at(*framed, cell.x1 + 8, (cell.y1 + cell.y2) / 2),
              at(*plain, cell.x1 + 8, (cell.y1 + cell.y2) / 2));
    delete window;
}
