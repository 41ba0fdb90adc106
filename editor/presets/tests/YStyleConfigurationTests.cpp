/*
 * Checks the settings window of the textured style: how its choices reach the style, how colour
 * schemes are saved and loaded, and what Ok, Cancel and a loss of focus do. Each test that needs a
 * style copies one built-in pack under several names into a temporary folder, loads a FolderStyle
 * from there and hands it to a windows module. Open then creates the window through the style's
 * installed maker. The plain tests call static functions and the scheme client directly; the
 * screen tests need an X server and mix real mouse clicks with direct calls of the window's
 * handlers.
 */
#include "editor/presets/YStyleConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/YColor.h"
#include "core/YHashedString.h"
#include "editor/presets/YPresetsBar.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/controls/YSelector.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YPresetTestClient.h"
#include "testing/YTestPaths.h"
#include "testing/YX11TestHost.h"

namespace YStyleConfigurationTestsDetail {

YString T(const char* text) {
    return YString::ConstructAnsi(text);
}

// Stores the value as text, also for flags and colours. Colours are written as red, green, blue,
// alpha, so "203040FF" is read back from the style as 0xFF203040.
void SetKey(YXMLItem& item, const char* key, const char* text) {
    YVariant value;
    value.SetText(T(text));
    item.SetAttribute(YHashedString(key), value);
}

std::string KeyText(const YXMLItem& item, const char* key) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(key));
    return a ? a->GetValue().GetString().ToUtf8() : std::string("<none>");
}

// A textured style whose style folder is a test folder holding copies of
// the built-in pack under other names.
class FolderStyle : public YTexturedStyle {
public:
    // In the initializer the name outside the parentheses is the member and the one inside is the
    // parameter, which is left moved-from.
    explicit FolderStyle(YString folder) : folder(std::move(folder)) {}
    YString GetStylePath() const override { return folder; }

private:
    YString folder;
};

// The folder is filled in the constructor, so it has to exist before the style that reads it; the
// tests declare it ahead of StyledModule, which also makes it go last.
struct StyleFolder {
    YPresetTestFolders folders;
    // Uses folders, and so must be declared after it.
    std::string path = folders.folder.PathOf("styles");
    explicit StyleFolder(std::initializer_list<const char*> names) {
        std::filesystem::create_directories(path);
        // Every file is the same Neon pack, so the styles differ in name only. Passing a name
        // twice throws, as copy_file does not overwrite by default.
        for (const char* name : names)
            std::filesystem::copy_file(YTestBuildPath("resources/style/Neon.ystyle"),
                                       path + "/" + name + ".ystyle");
    }
};

// A module whose style is a FolderStyle loaded with the settings given.
struct StyledModule {
    YWindowsModule module;
    FolderStyle* style;
    StyledModule(const StyleFolder& folder, const YXMLItem& settings) {
        // The order matters: the font library comes first, then the style gets its folder and its
        // settings, and only then does the module start its GUI with a style that is ready for
        // use.
        YFont::InitializeLibrary();
        style = new FolderStyle(YString::FromUtf8(folder.path.c_str()));
        style->LoadSettings(settings);
        module.InitializeGUI(nullptr, style);
    }
};

// Sets only main colours 0 and 3; a test that reads another colour gets what the style itself
// supplies.
void Settings(YXMLItem& item, const char* styleName, double resize) {
    item.SetName(T("Style"));
    SetKey(item, "Style", styleName);
    YVariant size;
    size.SetDouble(resize);
    item.SetAttribute(YHashedString("Resize"), size);
    SetKey(item, "MainColor0", "203040FF");
    SetKey(item, "MainColor3", "E08020FF");
}

// Lets a temporary item be filled and passed on in one expression. The reference returned is valid
// only until the end of that full expression, so it must not be stored.
YXMLItem& Settings(YXMLItem&& item, const char* styleName, double resize) {
    // The named parameter is an lvalue, so this calls the overload above and does not recurse.
    Settings(item, styleName, resize);
    return item;
}

// An XTest click at a point of a control of a shown top-level window.
void ClickAt(const YX11TestHost& host, const YControl& window, const YControl& control, YPoint at) {
    // Adds up to root coordinates: a window at 100, a control at 20 inside it and a point at 5
    // give 125. The click goes to whatever is on top at that place, so the window must be shown
    // and uncovered there.
    X11TestInput::MoveTo(host.Display(), host.Display().Root(),
                         window.position.x + control.totalPosition.x + at.x,
                         window.position.y + control.totalPosition.y + at.y);
    X11TestInput::Button(host.Display(), 1, true);
    X11TestInput::Button(host.Display(), 1, false);
}

// Searches depth first, starting with the control itself, and returns the first match or null.
YControl* FindById(YControl& control, const char* id) {
    if (control.GetId() == id) return &control;
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
        if (YControl* found = FindById(*control.GetChild(i), id)) return found;
    return nullptr;
}

YPoint CentreOf(const YRect& r) {
    return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
}

// The window the style makes through the installed maker.
YTexturedStyleConfiguration* Open(YControl* context, YStyleBase& style) {
    // The maker is a static setting shared by all textured styles, so the previous one is put back
    // right after the window is made.
    const auto previous = YTexturedStyle::SetSettingsWindowMaker(&YTexturedStyleConfiguration::Make);
    YControl* made = style.CreateSettingsWindow(context);
    YTexturedStyle::SetSettingsWindowMaker(previous);
    // Gives null both when no window was made and when it is of another type, so one null check in
    // the caller covers both. The caller deletes the window.
    return dynamic_cast<YTexturedStyleConfiguration*>(made);
}

} // namespace YStyleConfigurationTestsDetail

using namespace YStyleConfigurationTestsDetail;
using YStyleConfigurationTestsDetail::SetKey;

// A factor picks the smallest listed size that is not below it: 1.1 gives 120%, 2.51 gives 300%,
// and 0.3 gives the smallest, 60%. The expected result for 3.5 is 90%, not a clamp to 300%.
TEST(YStyleConfigurationTests, SizeItemsAndSelectorColumns) {
    const struct {
        double resize;
        const char* shown;
    } sizes[] = {{1.0, "100%"}, {1.1, "120%"},  {3.5, "90%"},  {0.6, "60%"}, {0.3, "60%"},
                 {2.5, "250%"}, {2.51, "300%"}, {0.81, "90%"}, {0.8, "80%"}, {3.0, "300%"}};
    for (const auto& c : sizes) {
        const int32_t item = YTexturedStyleConfiguration::SizeItemOf(c.resize);
        EXPECT_EQ(std::to_string(YTexturedStyleConfiguration::kSizePercents[size_t(item)]) + "%", c.shown)
            << c.resize;
    }
    // The steps of the column count: up to 3 styles use one column, 4 use two, 10 use three, and
    // from 30 on it is four, also for 200. An empty list still has one column.
    const struct {
        int32_t styles, columns;
    } columns[] = {{0, 1}, {1, 1}, {3, 1}, {4, 2}, {10, 3}, {30, 4}, {200, 4}};
    for (const auto& c : columns)
        EXPECT_EQ(YTexturedStyleConfiguration::StyleColumns(c.styles), c.columns) << c.styles;
}

TEST(YStyleConfigurationTests, ThePreviewIsFiveStripesOfTheSchemesColours) {
    YXMLItem scheme;
    SetKey(scheme, "MainColor0", "FF0000FF");
    SetKey(scheme, "MainColor1", "00FF00FF");
    SetKey(scheme, "MainColor2", "0000FFFF");
    const YBitmap preview = YColorSchemeClient::PaintPreview(scheme);
    // Five stripes of 24 pixels make the width of 120.
    ASSERT_EQ(preview.GetWidth(), 120);
    ASSERT_EQ(preview.GetHeight(), 24);
    // Missing colours: grey, the fifth the fourth's with alpha 0.
    const uint32_t expected[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF7F7F7Fu, 0x007F7F7Fu};
    // Looks at the four corners of each stripe, where a border off by one would show: stripe 2
    // covers x 48 to 71.
    for (int32_t i = 0; i < 5; ++i)
        for (const int32_t x : {i * 24, i * 24 + 23})
            for (const int32_t y : {0, 23}) EXPECT_EQ(preview.At(x, y), expected[i]) << x << "," << y;
}

// A loaded scheme without "EnableUpperCase" switches upper case on; one
// without main colours gives the greys.
TEST(YStyleConfigurationTests, SchemesStoreAndLoadTheColoursAndBothFlags) {
    StyleFolder folder({"Neon"});
    StyledModule m(folder, Settings(YXMLItem(), "Neon", 1.0));
    YColorSchemeClient client;
    YXMLItem none;
    // Without a target style the client refuses both directions.
    EXPECT_FALSE(client.SaveScheme(none));
    EXPECT_FALSE(client.LoadScheme(none));
    client.target = m.style;
    YXMLItem saved;
    ASSERT_TRUE(client.SaveScheme(saved));
    EXPECT_EQ(KeyText(saved, "MainColor0"), "203040FF");
    EXPECT_EQ(KeyText(saved, "MainColor3"), "E08020FF");
    // The flag is written even when it is off. Size and style name are left out, so loading a
    // scheme can't change them.
    EXPECT_EQ(KeyText(saved, "InvertColors"), "0");
    EXPECT_EQ(KeyText(saved, "Resize"), "<none>");
    EXPECT_EQ(KeyText(saved, "Style"), "<none>");

    // Holds a single flag, so the main colours and the upper case setting checked below come from
    // the defaults for missing keys.
    YXMLItem bare;
    SetKey(bare, "InvertColors", "1");
    ASSERT_TRUE(client.LoadScheme(bare));
    EXPECT_TRUE(m.style->InvertsColors());
    EXPECT_TRUE(m.style->EnablesUpperCase());
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(m.style->GetMainColorAsSet(i).GetValue(), 0xFF7F7F7Fu) << i;
    ASSERT_TRUE(client.LoadScheme(saved));
    EXPECT_FALSE(m.style->InvertsColors());
    // A missing key would have switched upper case on, so this also shows that SaveScheme wrote
    // the flag as off.
    EXPECT_FALSE(m.style->EnablesUpperCase());
    EXPECT_EQ(m.style->GetMainColorAsSet(0).GetValue(), 0xFF203040u);
    EXPECT_EQ(m.style->GetMainColor(3).GetValue(), 0xFFE08020u);
}

// Every change reaches the style at once; Cancel brings back the settings
// of the moment of opening, even after another style was chosen.
TEST(YStyleConfigurationScreenTests, ChangesApplyAtOnceAndCancelRestoresTheOpeningSettings) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    StyleFolder folder({"Neon", "Grelsom", "Tavorin"});
    // 1.1 is not itself one of the sizes offered, so opening has to pick the next one up.
    StyledModule m(folder, Settings(YXMLItem(), "Neon", 1.1));
    YTexturedStyleConfiguration* window = Open(m.module.GetContextControl(), *m.style);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ownerWindow, nullptr);
    EXPECT_EQ(window->GetId().ToUtf8(), "YBaseStyleConfiguration");
    EXPECT_EQ(KeyText(window->GetSavedSettings(), "Style"), "Neon");

    // Sorted names; the current one selected; 1.1 opens with "120%".
    YSelector& styles = *window->GetStyleSelector();
    // Sorted, the list is Grelsom, Neon, Tavorin, so Neon is item 1 and Grelsom item 0, whatever
    // the order of the names above.
    ASSERT_EQ(styles.GetItemCount(), 3);
    EXPECT_EQ(styles.GetItem(styles.GetSelected()).label.GetText().ToUtf8(), "Neon");
    EXPECT_EQ(styles.columns, 1);
    EXPECT_EQ(window->GetSizeSelector()->GetSelected(), 4);
    EXPECT_EQ(window->MainColor(0), 0xFF203040u);

    window->ShowWindow();
    // X11 maps and sizes windows asynchronously. Coordinates are of use only once the window is
    // visible and has its laid-out height.
    host.Pump(2000, [&] { return window->IsWindowVisible() && window->size.y > 200; });
    host.Pump(300);
    window->RepaintNow();
    YBitmap shot;
    shot.Create(window->size.x, window->size.y);
    // Reads from the root window at the window's place, so the shot shows what is on the screen.
    // The bitmap must first have exactly the window's size, as the pixels are written straight
    // into its buffer.
    X11Window::ReadPixels(host.Display(), host.Display().Root(), window->position.x, window->position.y,
                          window->size.x, window->size.y, shot.GetPixels());
    host.SaveScreenshot(shot, "StyleConfiguration");

    // "250%", clicked: Resize 2.5, the colours as they were.
    YSelector& sizes = *window->GetSizeSelector();
    // Item 9 is "250%". Its rectangle is relative to the selector, which is what ClickAt expects.
    ClickAt(host, *window, sizes, CentreOf(sizes.GetItem(9).rect));
    host.Pump(3000, [&] { return m.style->GetResize() == 2.5; });
    EXPECT_EQ(sizes.GetSelected(), 9);
    EXPECT_DOUBLE_EQ(m.style->GetResize(), 2.5);
    EXPECT_EQ(m.style->GetMainColorAsSet(3).GetValue(), 0xFFE08020u);

    // One colour button: all five colours with the size and both switches.
    window->MainColor(1) = 0xFF112233u;
    window->enableUpperCase = true;
    window->OnSettingChanged(nullptr);
    EXPECT_EQ(m.style->GetMainColorAsSet(1).GetValue(), 0xFF112233u);
    EXPECT_EQ(m.style->GetMainColorAsSet(0).GetValue(), 0xFF203040u);
    EXPECT_TRUE(m.style->EnablesUpperCase());
    EXPECT_DOUBLE_EQ(m.style->GetResize(), 2.5);

    // Another style: the colours of its definition, shown by the buttons.
    styles.SetSelected(0, false);
    window->OnStyleSelected(nullptr);
    YXMLItem now;
    m.style->StoreSettings(now);
    EXPECT_EQ(KeyText(now, "Style"), "Grelsom");
    // The colour set by hand must not carry over to the newly chosen style.
    EXPECT_NE(m.style->GetMainColorAsSet(1).GetValue(), 0xFF112233u);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(window->MainColor(i), m.style->GetMainColorAsSet(i).GetValue()) << i;

    window->OnCancel();
    EXPECT_EQ(window->modalResult, 2);
    YXMLItem restored;
    m.style->StoreSettings(restored);
    // Compared with the snapshot taken on opening and not with fixed texts, so colour 1, which the
    // test's settings never named, is covered too.
    for (const char* key : {"Style", "Resize", "MainColor0", "MainColor1", "MainColor3", "EnableUpperCase"})
        EXPECT_EQ(KeyText(restored, key), KeyText(window->GetSavedSettings(), key)) << key;
    delete window;
}

// Windows that close when they lose the focus are the default here; the
// settings window is not one of them, an ordinary window is.
TEST(YStyleConfigurationScreenTests, TheWindowStaysOpenWhenAnotherWindowTakesTheFocus) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // A reference to a process-wide setting: the old value is kept so that other tests don't
    // inherit the change.
    bool& closeOnDeactivate = YWindows::GetGlobalSettings().closeOnDeactivateDefault;
    const bool savedDefault = closeOnDeactivate;
    closeOnDeactivate = true;
    StyleFolder folder({"Neon"});
    StyledModule m(folder, Settings(YXMLItem(), "Neon", 1.0));
    YTexturedStyleConfiguration* window = Open(m.module.GetContextControl(), *m.style);
    ASSERT_NE(window, nullptr);
    auto* other = new YControl(m.module.GetContextControl(), T("Other"));
    other->OpenWindow(nullptr, T("Other"), false, {400, 300}, {120, 80}, false);
    // Put back as soon as both windows exist. The ordinary window still closes on losing the focus
    // further down, so a window takes the default over when it is made.
    closeOnDeactivate = savedDefault;
    // Asks for the focus and waits for it, since X11 grants it later. The flag is read again at
    // the end because the wait can also run out.
    const auto focused = [&](YControl& w) {
        w.ActivateWindow();
        host.Pump(3000, [&] { return w.Has(YControlFlag::WindowFocused); });
        return w.Has(YControlFlag::WindowFocused);
    };
    window->ShowModeless();
    other->ShowModeless();
    host.Pump(3000, [&] { return window->IsWindowVisible() && other->IsWindowVisible(); });
    // The settings window has to have the focus before the other one takes it, or it would have
    // none to lose.
    ASSERT_TRUE(focused(*window));
    ASSERT_TRUE(focused(*other));
    // Gives a wrongly triggered close the time to happen before the window is checked.
    host.Pump(300);
    EXPECT_TRUE(window->IsWindowVisible()) << "the settings window closed on losing the focus";
    ASSERT_TRUE(focused(*window));
    host.Pump(2000, [&] { return !other->IsWindowVisible(); });
    EXPECT_FALSE(other->IsWindowVisible()) << "an ordinary window keeps its close-on-deactivate";
    // Closing only hid the window; the object still exists and is deleted here.
    delete other;
    delete window;
}

// A scheme saved through the window's collection and loaded back applies
// its colours and leaves the size alone.
TEST(YStyleConfigurationScreenTests, ALoadedSchemeReachesTheStyleAndTheButtons) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    StyleFolder folder({"Neon"});
    StyledModule m(folder, Settings(YXMLItem(), "Neon", 1.4));
    auto* editor = new YControl(m.module.GetContextControl(), T("editor"));
    editor->OpenWindow(nullptr, T("editor"), false, {}, {200, 100}, false);
    // The window is opened from a control inside the editor, and its owner is then the editor's
    // top-level window, not the knob.
    auto* knob = new YControl(editor, T("knob"));
    YTexturedStyleConfiguration* window = Open(knob, *m.style);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ownerWindow, editor);
    // The type contains the style's name, so each style has its own collection of schemes.
    EXPECT_EQ(window->GetSchemePresets().GetPresetType().ToUtf8(), "StyleSettings_Neon");

    window->MainColor(2) = 0xFF405060u;
    // The scheme is saved from the style, not from the window's fields, so the change has to be
    // applied before AddPreset.
    window->OnSettingChanged(nullptr);
    ASSERT_TRUE(window->GetSchemePresets().AddPreset(T("Slate")));
    // Moves both the colour and the flag away from what "Slate" holds, so the load has to bring
    // back each of them.
    window->MainColor(2) = 0xFF000000u;
    window->invertColors = true;
    window->OnSettingChanged(nullptr);
    EXPECT_TRUE(m.style->InvertsColors());

    ASSERT_TRUE(window->GetSchemePresets().LoadListedPreset(0));
    EXPECT_EQ(m.style->GetMainColorAsSet(2).GetValue(), 0xFF405060u);
    EXPECT_FALSE(m.style->InvertsColors());
    // Loading updates the window's own fields as well; otherwise the next OnSettingChanged would
    // write the old colours back to the style.
    EXPECT_EQ(window->MainColor(2), 0xFF405060u);
    EXPECT_FALSE(window->invertColors);
    EXPECT_DOUBLE_EQ(m.style->GetResize(), 1.4);

    // Ok closes with result 1 and keeps what was applied.
    window->ShowWindow();
    host.Pump(2000, [&] { return window->IsWindowVisible() && window->size.y > 200; });
    YControl* ok = FindById(*window, "ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(FindById(*window, "cancel"), nullptr);
    host.Pump(300);
    ClickAt(host, *window, *ok, {ok->size.x / 2, ok->size.y / 2});
    host.Pump(3000, [&] { return !window->IsWindowVisible(); });
    // Ok gives 1 where Cancel gives 2.
    EXPECT_EQ(window->modalResult, 1);
    EXPECT_EQ(m.style->GetMainColorAsSet(2).GetValue(), 0xFF405060u);
    // Goes before the editor, which is its owner.
    delete window;
    delete editor;
}

// The colour schemes' Presets button, clicked, opens the preset management
// window of the schemes; restyling after a change keeps the size the user
// gave it, and a second click closes it.
TEST(YStyleConfigurationScreenTests, ThePresetsButtonOpensTheSchemesWindow) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    StyleFolder folder({"Neon", "Grelsom"});
    StyledModule m(folder, Settings(YXMLItem(), "Neon", 1.0));
    YTexturedStyleConfiguration* window = Open(m.module.GetContextControl(), *m.style);
    ASSERT_NE(window, nullptr);
    window->ShowWindow();
    host.Pump(2000, [&] { return window->IsWindowVisible() && window->size.y > 200; });
    host.Pump(300);
    YControl* colors = FindById(*window, "colors");
    ASSERT_NE(colors, nullptr);
    YPresetsButton* item = nullptr;
    // Found by type and not by id; if there were several, the last one would be kept.
    for (int32_t i = 0; i < colors->GetItemCount(); ++i)
        if (auto* presets = dynamic_cast<YPresetsButton*>(colors->GetItem(i))) item = presets;
    // The item's button is the control that shows it on screen, so it is looked up only after the
    // window has been shown and laid out.
    ASSERT_TRUE(item && item->button) << "the schemes' bar has a Presets button";
    YControl* button = item->button;
    EXPECT_EQ(window->GetSchemeWindow(), nullptr);

    ClickAt(host, *window, *button, {button->size.x / 2, button->size.y / 2});
    host.Pump(3000,
              [&] { return window->GetSchemeWindow() && window->GetSchemeWindow()->IsWindowVisible(); });
    YPresetWindow* browser = window->GetSchemeWindow();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->IsWindowVisible());
    // Formed from "Presets_" and the collection's preset type.
    EXPECT_EQ(browser->GetId().ToUtf8(), "Presets_StyleSettings_Neon");
    EXPECT_EQ(browser->ownerWindow, window);

    // Larger than the window's own choice, so a restyle that went back to that size would fail the
    // checks below.
    const YPoint larger{browser->size.x + 120, browser->size.y + 80};
    browser->SetSize(larger.x, larger.y);
    host.Pump(300);
    window->invertColors = true;
    window->OnSettingChanged(nullptr);
    host.Pump(300);
    EXPECT_GE(browser->size.x, larger.x);
    EXPECT_GE(browser->size.y, larger.y);

    // A scheme of this style is listed; another style's window lists its own.
    ASSERT_TRUE(window->GetSchemePresets().AddPreset(T("Slate")));
    // The scheme was added through the collection and not in the browser, so the list is refreshed
    // by hand before it is counted.
    browser->Refresh();
    ASSERT_NE(browser->GetPresetList(), nullptr);
    EXPECT_EQ(browser->GetPresetList()->Count(), 1);
    // Item 0 is Grelsom in the sorted list. No Refresh follows this time: the open browser has to
    // switch to the new style's collection by itself.
    window->GetStyleSelector()->SetSelected(0, false);
    window->OnStyleSelected(nullptr);
    host.Pump(300);
    EXPECT_EQ(window->GetSchemePresets().GetPresetType().ToUtf8(), "StyleSettings_Grelsom");
    EXPECT_EQ(browser->GetPresetList()->Count(), 0) << "Neon's scheme is not Grelsom's";

    // The browser came to the front: moved off the button for the next click.
    window->SetPositionInWorkArea({0, 0});
    // Starts 20 pixels to the right of the settings window: with a width of 400 the browser is at
    // x 420 and no longer covers the button.
    browser->SetPositionInWorkArea({window->size.x + 20, 0});
    host.Pump(500);
    // Taken from the item again, not reused from before the restyling and the change of style.
    button = item->button;
    ClickAt(host, *window, *button, {button->size.x / 2, button->size.y / 2});
    // The window drops its pointer when the browser closes, so null is the sign of success, and
    // the local browser pointer is not used after this.
    host.Pump(3000, [&] { return window->GetSchemeWindow() == nullptr; });
    EXPECT_EQ(window->GetSchemeWindow(), nullptr) << "a click on the shown window's button closes it";
    delete window;
}
