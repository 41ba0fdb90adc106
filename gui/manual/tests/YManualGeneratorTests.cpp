/*
 * Drives the manual generator over small windows of flat-coloured controls, then checks the HTML
 * written to a memory stream, the image files left in a temporary folder, and how the windows
 * paint and take input meanwhile. Swatch counts paints and presses and can run a callback from its
 * manual hook; MenuGraph and Opener lead from a control to a second window. Three of the four
 * tests need an X server: they create native windows and pump events before they turn the mode on
 * and write pages. The mode is shared by all generators, so those tests reset it through a local
 * guard.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "gui/core/YControl.h"
#include "gui/core/YSwitchItem.h"
#include "gui/manual/YManualGenerator.h"
#include "gui/manual/YManualGraph.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "testing/YGUITestRooms.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"
#include "testing/YX11TestHost.h"

namespace YManualGeneratorTestsDetail {

// A control that fills itself with one colour; a knob kind describes its type.
class Swatch : public YControl {
public:
    Swatch(YControl* parent, const char* id, uint32_t colour, YPoint at, YPoint extent, int32_t type)
        : YControl(parent, YString::Static(id)), colour(colour) {
        position = at;
        size = extent;
        controlType = type;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        ++paints;
        // The last coordinates are the size minus one: a 40 by 40 control fills 0, 0 to 39, 39.
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, colour, YMixingMode::Copy);
    }
    // The base entry is filled first, then a knob adds its type name, a description and one list
    // item. The generator gathers these in controlTypes, apart from the page.
    void GetHelpEntry(YXMLItem& item) override {
        YControl::GetHelpEntry(item);
        if (!knob) return;
        YVariant v;
        v.SetText(YString::Static("Knob"));
        item.SetAttribute(YHashedString("controlname"), v);
        v.SetText(YString::Static("Turns a <value>value</value>."));
        item.SetAttribute(YHashedString("control"), v);
        item.AddSubItem(YString::Static("controlitem"))
            .Value()
            .SetText(YString::Static("Drag up to raise it."));
    }
    // The callback is optional; a test sets it to act, or to look at the generator's state, at the
    // moment this control is being documented.
    void AddManualSubPages(YManualGenerator& generator) override {
        ++hooks;
        if (onHook) onHook(generator);
    }
    // Only left button-downs count, so one click adds one; the result is 1 for every event.
    int32_t OnEvent(YInputEvent& event) override {
        if (event.Type == kLeftDown) ++presses;
        return 1;
    }

    uint32_t colour;
    // Off by default: without it the help entry is just the base one and no control type is
    // described.
    bool knob = false;
    int32_t hooks = 0;
    int32_t presses = 0;
    // Compared before and after a repaint request, this tells whether a control was drawn although
    // another one was invalidated.
    int32_t paints = 0;
    std::function<void(YManualGenerator&)> onHook;
};

// A graph of a graph editor that documents its menu window.
class MenuGraph : public YManualGraph {
public:
    void AddManualSubPages(YControl&, YManualGenerator& generator) override {
        // Recorded before the menu opens, so the value is the level AddGraphManualSubPages has set
        // for the hook, untouched by the menu's own page.
        levels.push_back(generator.headingLevel);
        if (menu) generator.OpenSubWindow(*menu, YString(), 1);
    }
    // Not owned: the test creates and deletes the window. With null only the level is recorded.
    YControl* menu = nullptr;
    std::vector<int32_t> levels;
};

// Opens a window as a sub-window page when a button's manual event runs.
class Opener : public YEventReceiver {
public:
    // Keeps the control that raised the event, so the test can tell the button from its editor,
    // and then opens the window through the generator the record carries. The window has to be set
    // before the event runs.
    void OnManual(YManualEventRecord* record) {
        sender = record->control;
        record->generator->OpenSubWindow(*window, YString(), -1);
    }
    YControl* window = nullptr;
    YControl* sender = nullptr;
};

YString PageText(const std::string& text) {
    return YString::FromUtf8(text);
}

// Copies everything written so far; the length comes from the stream, so no terminator is needed.
std::string Written(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

} // namespace YManualGeneratorTestsDetail

using namespace YManualGeneratorTestsDetail;

// One call documents two windows: the editor's page reaches the menu through the graph editor's
// hook, AddGraphManualSubPages and MenuGraph. The same generator is then used to test repeated
// names and a hidden window.
TEST(YManualGeneratorTests, ARunOverAWindowWritesAPageWhoseImagesExist) {
    YTemporaryFolder images;
    YX11TestHost host(400, 300);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    YControl* context = gui.module.GetContextControl();
    auto* editor = new Swatch(context, "Editor", 0xFF303030u, {}, {320, 200}, 2);
    editor->captionType = 2;
    // The slash must not turn up in the image path: the file expected below is Editor_Bypass.png.
    auto* bypass = new YSwitchItem(YString::Static("By/pass"), YString::Static("Bypass"), nullptr, false);
    bypass->help = PageText("<name>Bypass</name> switches the effect off.");
    editor->AttachItem(bypass);
    auto* main = new Swatch(editor, "Main", 0xFF505050u, {10, 10}, {200, 120}, 3);
    auto* gain = new Swatch(main, "Gain", 0xFFFF0000u, {10, 10}, {40, 40}, 19);
    gain->knob = true;
    gain->SetHelp(PageText("<name>Gain</name> sets the <value>level</value>."));
    auto* ratio = new Swatch(main, "Ratio", 0xFF00FF00u, {60, 10}, {40, 40}, 19);
    ratio->knob = true;
    // This help has no name tag, so the heading falls back to Ratio, and the leading icon becomes
    // the word "This" in the text.
    ratio->SetHelp(PageText("<img icon=presets/> sets the ratio."));
    auto* hidden = new Swatch(main, "Hidden", 0xFF0000FFu, {110, 10}, {40, 40}, 19);
    hidden->SetHelp(PageText("Never documented."));
    // It has help like its neighbours, so only its visibility can keep its text off the page.
    hidden->SetVisible(false);
    auto* graphEditor = new Swatch(editor, "Graph", 0xFF808000u, {220, 10}, {90, 60}, 19);
    graphEditor->SetHelp(PageText("<name>Graph</name> shows the curve."));
    // The graph's menu: a window of its own.
    auto* menu = new Swatch(context, "GraphMenu", 0xFF202060u, {}, {150, 80}, 23);
    auto* snap = new Swatch(menu, "Snap", 0xFF00FFFFu, {10, 10}, {60, 20}, 19);
    snap->SetHelp(PageText("<name>Snap</name> to the grid."));
    MenuGraph graph;
    graph.menu = menu;
    YControl* menuDuringPage = nullptr;
    graphEditor->onHook = [&](YManualGenerator& generator) {
        AddGraphManualSubPages(*graphEditor, {&graph}, generator);
    };
    // Snap lies in the menu, so its hook runs while the menu's page is being written and catches
    // the window that is current then.
    snap->onHook = [&](YManualGenerator&) { menuDuringPage = YManualGenerator::CurrentWindow(); };

    editor->CreateNativeWindow(PageText("Editor"), false, {}, editor->size, nullptr, true);
    // The editor is embedded in the host's window, while the menu keeps a native window of its
    // own.
    ASSERT_TRUE(editor->SetHostParent(host.Window()));
    editor->ShowWindow();
    menu->CreateNativeWindow(PageText("Menu"), false, {}, menu->size, nullptr, false);
    host.Pump(2000);

    YMemoryStream page;
    YManualGenerator generator(&page, images.Text());
    // Has to be set before the page is written: with 0 the hooks would not run, and with 2
    // AddGraphManualSubPages would return at once. Either way the menu would be left out.
    YManualGenerator::Mode() = 1;
    // A failed ASSERT returns from the test and an exception unwinds it; in both cases the
    // destructor keeps the mode from leaking into the next test.
    struct ModeOff {
        ~ModeOff() { YManualGenerator::Mode() = 0; }
    } modeOff;
    ASSERT_TRUE(generator.CaptureWindow(*editor));
    generator.WriteSubWindowPage(*editor, PageText("Editor"), 0, true);
    YManualGenerator::Mode() = 0;
    // Nested pages must undo their changes: after the run no window is current, and depth and
    // heading level are back at their starting values.
    EXPECT_EQ(YManualGenerator::CurrentWindow(), nullptr);
    EXPECT_EQ(menuDuringPage, menu);
    EXPECT_EQ(generator.depth, 0);
    EXPECT_EQ(generator.headingLevel, 1);
    // The editor's own heading is level 1 and its content level 2; AddGraphManualSubPages adds one
    // more, which gives 3.
    EXPECT_EQ(graph.levels, (std::vector<int32_t>{3}));

    const std::string html = Written(page);
    // Each fragment is searched for on its own, so their order is not checked. The widths are
    // three quarters of the control's: 320 gives 240, 40 gives 30 and 60 gives 45.
    for (const char* fragment : {
             "\n\n\n<div class=\"container1\">\n<h1>Editor</h1>\n<div align=\"center\"><img "
             "class=\"mainscreenshot\"  "
             "src=\"images/Editor.png\" width=\"240\" /></div>\n",
             "<h6><img src=\"images/Editor_Bypass.png\" />\nBypass</h6>\n<p>\n<span "
             "class=\"name\">Bypass</span> "
             "switches the effect off.\n</p>",
             "\n\n\n<div class=\"container2\">\n<h2>Main</h2>\n",
             "\n\n<h6><img src=\"images/Editor_Main_Gain.png\" width=\"30\" />\nGain</h6>\n<p>\n<span "
             "class=\"name\">Gain</span> sets the <span class=\"value\">level</span>.\n</p>",
             "<h6><img src=\"images/Editor_Main_Ratio.png\" width=\"30\" />\nRatio</h6>\n<p>\nThis sets the "
             "ratio.\n</p>",
             "<div class=\"subwindow\">\r\n",
             "<h6><img src=\"images/GraphMenu_Snap.png\" width=\"45\" />\nSnap</h6>",
         })
        EXPECT_NE(html.find(fragment), std::string::npos) << fragment << "\n---\n" << html;
    EXPECT_EQ(html.find("Never documented"), std::string::npos);
    // The knob type is described once, in the collection.
    ASSERT_EQ(generator.controlTypes.size(), 1u);
    // Gain and Ratio both report the type Knob, yet there is one entry. The size is asserted
    // fatally above because indexing an empty list would be undefined.
    EXPECT_EQ(generator.controlTypes[0].first, "Knob");
    EXPECT_NE(generator.controlTypes[0].second.ToUtf8().find("<li>Drag up to raise it.</li>"),
              std::string::npos);
    // The type descriptions stay in the generator's list and are not written into this page.
    EXPECT_EQ(html.find("controltypeinfo"), std::string::npos);

    // Every image the page shows exists; each goes to the screenshots too.
    int32_t shown = 0;
    const std::string source = "src=\"images/";
    // Cuts out what lies between the folder prefix and the closing quote, for example
    // Editor_Main_Gain.png, and resumes one character after the last match.
    for (size_t at = html.find(source); at != std::string::npos; at = html.find(source, at + 1)) {
        const size_t start = at + source.size();
        const std::string file = html.substr(start, html.find('"', start) - start);
        EXPECT_TRUE(std::filesystem::exists(images.PathOf(file))) << file;
        // Throws if the source is missing, so a lost image ends the test here after the
        // expectation above has named it. Overwriting lets the test be run again over old
        // screenshots.
        std::filesystem::copy_file(images.PathOf(file), YTestScreenshotPath("Manual/" + file),
                                   std::filesystem::copy_options::overwrite_existing);
        ++shown;
    }
    // Keeps the loop from passing when it finds no images.
    EXPECT_GE(shown, 7);

    // A page is written once per name, case ignored.
    const int64_t written = page.GetSize();
    YManualGenerator::Mode() = 1;
    // The graph opened the menu with an empty name, so its id GraphMenu was recorded; graphmenu
    // differs only in case and must add nothing.
    generator.WriteSubWindowPage(*menu, PageText("graphmenu"), 1, false);
    EXPECT_EQ(page.GetSize(), written);
    // A window that is not shown cannot be documented.
    menu->SetVisible(false);
    try {
        // The name is new on purpose: one already written would be skipped before the window's
        // visibility mattered.
        generator.WriteSubWindowPage(*menu, PageText("Other"), 1, false);
        ADD_FAILURE() << "a hidden window was documented";
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Window has been unexpectedly closed.");
    }
    // The failed page must not leave the hidden window behind as the current one.
    EXPECT_EQ(YManualGenerator::CurrentWindow(), nullptr);
    YManualGenerator::Mode() = 0;
    menu->DestroyNativeWindow();
    editor->DestroyNativeWindow();
    delete menu;
    delete editor;
}

// Calls WriteControlPage directly on controls that have no native window, so no X server is
// needed. Until an image and a folder are set further down, the image tags come out without a
// source.
TEST(YManualGeneratorTests, SectionsFollowTheirHelpAndTitles) {
    YMemoryStream page;
    YManualGenerator generator(&page, YString());
    YControl window(nullptr, YString::Static("Win"));
    window.size = {100, 100};
    window.controlType = 2;
    auto* knob = new Swatch(&window, "Knob", 0, {}, {20, 20}, 19);
    auto* named = new Swatch(&window, "Named", 0, {}, {20, 20}, 19);
    // Opening and closing tag differ in case and still match. Nothing follows the name, so there
    // is no text to put under a heading.
    named->SetHelp(PageText("<NAME>Only</name>"));
    // A knob without help writes nothing; a help of only its name neither.
    generator.WriteControlPage(*knob, YString(), false);
    generator.WriteControlPage(*named, PageText("Only"), false);
    EXPECT_EQ(Written(page), "");
    // At the top it gets the main screenshot section with its title; a
    // level of 7 is written as 5.
    generator.headingLevel = 7;
    generator.WriteControlPage(*named, PageText("Only"), true);
    EXPECT_EQ(Written(page),
              "<p></p>\n\n\n<div class=\"container5\">\n<h5>Only</h5>\n<div align=\"center\"><img "
              "class=\"mainscreenshot\" /></div>\n</div>");
    // A lower-case title is not taken; an icon in the title makes its image.
    YMemoryStream second;
    // The generator writes to whatever stream this points at, so each case gets an empty one. The
    // rest of its state carries over, which is why the heading level is reset too.
    generator.output = &second;
    generator.headingLevel = 1;
    knob->SetHelp(PageText("<name><img icon=a> Knob</name> turns."));
    generator.WriteControlPage(*knob, PageText("lower"), false);
    // The heading keeps the icon as an image, while the text drops it and leaves the space after
    // it. No "This" is put in, because Knob starts with a capital.
    EXPECT_EQ(Written(second),
              "\n\n<h6><img/> Knob</h6>\n<p>\n<span class=\"name\"> Knob</span> turns.\n</p>");
    YMemoryStream third;
    generator.output = &third;
    knob->SetHelp(PageText("<name><img icon=never closed</name> turns."));
    generator.WriteControlPage(*knob, YString(), false);
    // The unclosed tag swallows the rest of the help. The 14 characters are two line breaks, the
    // heading's opening tag, the image tag and the start of a closing tag, so no stray text gets
    // between them.
    EXPECT_EQ(Written(third).substr(0, 14), "\n\n<h6><img/></");
    // An id that reads as an icon tag does not make the title grow without end.
    YMemoryStream fourth;
    generator.output = &fourth;
    // With an image and a folder set, a title icon gets an image path that can contain the
    // control's id. If that result were scanned again, the id "<img icon" would be replaced over
    // and over.
    generator.windowImage = std::make_unique<YBitmap>(100, 100);
    YTemporaryFolder images;
    generator.imageFolder = images.Text();
    auto* odd = new Swatch(&window, "<img icon", 0, {}, {20, 20}, 19);
    odd->SetHelp(PageText("<name><img icon=a/> Odd</name> knob."));
    generator.WriteControlPage(*odd, YString(), false);
    EXPECT_NE(Written(fourth).find("Odd</h6>"), std::string::npos) << Written(fourth);
}

// Tests what the mode changes in live windows, first during a page and then between pages, and
// repeats each check with the mode off as a control.
TEST(YManualGeneratorTests, WhileAPageIsWrittenOnlyItsWindowTakesInputAndWindowsPaintWhole) {
    YX11TestHost host(400, 300);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    YControl* context = gui.module.GetContextControl();
    auto* editor = new Swatch(context, "Editor", 0xFF303030u, {}, {300, 200}, 2);
    auto* left = new Swatch(editor, "Left", 0xFFFF0000u, {10, 10}, {100, 100}, 19);
    auto* right = new Swatch(editor, "Right", 0xFF00FF00u, {150, 10}, {100, 100}, 19);
    auto* dialog = new Swatch(context, "Dialog", 0xFF202060u, {}, {120, 60}, 2);
    auto* inside = new Swatch(dialog, "Inside", 0xFF00FFFFu, {10, 10}, {60, 20}, 19);
    inside->SetHelp(PageText("<name>Inside</name> the dialog."));
    editor->CreateNativeWindow(PageText("Editor"), false, {}, editor->size, nullptr, true);
    ASSERT_TRUE(editor->SetHostParent(host.Window()));
    editor->ShowWindow();
    dialog->CreateNativeWindow(PageText("Dialog"), false, {}, dialog->size, nullptr, false);
    // The condition ends the wait as soon as Left has painted; the number is the upper limit.
    host.Pump(1000, [&] { return left->paints > 0; });

    YMemoryStream page;
    YTemporaryFolder images;
    YManualGenerator generator(&page, images.Text());
    YManualGenerator::Mode() = 1;
    struct ModeOff {
        ~ModeOff() { YManualGenerator::Mode() = 0; }
    } modeOff;
    // Inside the dialog's page a click on the editor reaches nothing.
    inside->onHook = [&](YManualGenerator&) {
        // Left covers 10 to 110 in both directions, so this point hits it whenever input gets
        // through, as the same click at the end of the test shows.
        host.Click(50, 50);
        host.Pump(300);
    };
    generator.OpenSubWindow(*dialog, YString(), 1);
    EXPECT_EQ(left->presses, 0);
    // Shows that the dialog really was documented; without that, zero presses would prove little.
    EXPECT_NE(Written(page).find("Inside</h6>"), std::string::npos);

    // While the mode is on, one control's repaint paints the whole window.
    const int32_t before = right->paints;
    left->InvalidateControl();
    editor->FlushPendingRepaint();
    host.Pump(500, [&] { return right->paints > before; });
    EXPECT_GT(right->paints, before);
    YManualGenerator::Mode() = 0;
    // Taken anew, because Right has been painted since the first count.
    const int32_t after = right->paints;
    left->InvalidateControl();
    editor->FlushPendingRepaint();
    // No condition here: that nothing happens can only be seen by waiting the full time.
    host.Pump(300);
    EXPECT_EQ(right->paints, after);

    // Outside a page the click arrives.
    host.Click(50, 50);
    host.Pump(1000, [&] { return left->presses > 0; });
    EXPECT_EQ(left->presses, 1);
    dialog->DestroyNativeWindow();
    editor->DestroyNativeWindow();
    delete dialog;
    delete editor;
}

// Here the way to the second window is an event handler and not a hook: the page raises the
// button's manual event, and Opener answers it by opening the settings window.
TEST(YManualGeneratorTests, AButtonsManualEventOpensItsWindowAsASubWindowPage) {
    YTemporaryFolder images;
    YX11TestHost host(400, 300);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    YControl* context = gui.module.GetContextControl();
    auto* editor = new Swatch(context, "Editor", 0xFF303030u, {}, {300, 200}, 2);
    const YTestEventStatic made = MakeEventStatic(editor, YString::Static("Settings"));
    YControl* button = made.control;
    button->position = {10, 10};
    button->size = {80, 24};
    button->Clear(YControlFlag::GrowToMinimal);
    button->SetHelp(PageText("<name>Settings</name> opens the settings."));
    auto* settings = new Swatch(context, "SettingsWindow", 0xFF204020u, {}, {160, 90}, 2);
    auto* option = new Swatch(settings, "Option", 0xFFFFFF00u, {10, 10}, {40, 20}, 19);
    option->SetHelp(PageText("<name>Option</name> of the settings."));
    Opener opener;
    opener.window = settings;
    // Must be connected before the page is written, since the event is raised during that call.
    made.manualEvent->ConnectHandler(&opener, &Opener::OnManual);
    editor->CreateNativeWindow(PageText("Editor"), false, {}, editor->size, nullptr, true);
    ASSERT_TRUE(editor->SetHostParent(host.Window()));
    editor->ShowWindow();
    settings->CreateNativeWindow(PageText("Settings"), false, {}, settings->size, nullptr, false);
    host.Pump(1000);

    YMemoryStream page;
    YManualGenerator generator(&page, images.Text());
    YManualGenerator::Mode() = 1;
    struct ModeOff {
        ~ModeOff() { YManualGenerator::Mode() = 0; }
    } modeOff;
    generator.WriteSubWindowPage(*editor, PageText("Editor"), 0, true);
    // The record names the button as the sender, not the editor whose page was asked for.
    EXPECT_EQ(opener.sender, button);
    const std::string html = Written(page);
    // Opened from inside the editor's page: framed as a sub-window.
    const size_t frame = html.find("<div class=\"subwindow\">");
    ASSERT_NE(frame, std::string::npos) << html;
    EXPECT_GT(html.find("Option</h6>"), frame) << html;
    // The button's heading, one level below the editor's, is written before its event runs, so it
    // precedes the frame. A missing heading fails as well: find then returns npos, the largest
    // value.
    EXPECT_LT(html.find("<h2>Settings</h2>"), frame) << html;
    // With the mode off no hook runs.
    opener.sender = nullptr;
    // The sender is cleared first, so a handler that still ran would show. A fresh generator and
    // stream keep the first run's state out of it.
    YManualGenerator::Mode() = 0;
    YMemoryStream quiet;
    YManualGenerator plain(&quiet, images.Text());
    plain.WriteControlPage(*editor, PageText("Editor"), true);
    EXPECT_EQ(opener.sender, nullptr);
    settings->DestroyNativeWindow();
    editor->DestroyNativeWindow();
    delete settings;
    delete editor;
}
