/*
 * Builds a YPresetsBar on a control, works it through its items' click handlers and checks the
 * outcome in the test client's value, the manager's current preset and the button's caption.
 * BarFixture ties client, manager, clipboard and bar together, so a step taken in one can be read
 * back from the others. The TEST_F cases run on a recording window system, where modifier keys are
 * set by plain assignment and clicks are direct calls. The screen test instead lays the bar out in
 * a real window under X11 and measures the buttons.
 */
#include "editor/presets/YPresetsBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YCaptionButtons.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetClipboard.h"
#include "presets/YPresetManager.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YPresetTestClient.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YX11TestHost.h"

namespace YPresetsBarTestsDetail {

YString T(const char* text) {
    return YString::ConstructAnsi(text);
}

// A collection of three presets "a", "b", "c" over a test client, in the
// user folders of the GUI fixture.
struct BarFixture {
    // Members are built in this order and destroyed in reverse. The bar is constructed from the
    // manager and the clipboard, and the manager is given the client's address, so the bar has to
    // stay last and the client first.
    YPresetTestClient client;
    YPresetManager manager;
    YInProcessClipboard clipboard;
    YPresetsBar bar{manager, clipboard};

    BarFixture() {
        manager.SetPresetType(&client, T("bartest"), YString());
        manager.defaultCaption = T("Default");
        for (const char* name : {"a", "b", "c"}) {
            // Each preset stores the client's value at the moment it is added, here the character
            // code of its name: 'a' is 97, so loading preset "a" sets the value to 97. Afterwards
            // no preset is current, which is why a new bar shows "Default".
            client.value = name[0];
            EXPECT_TRUE(manager.AddPreset(T(name)));
        }
    }
};

// Lists ids by item index, which is the order of creation and not the order on screen.
std::vector<std::string> Ids(const YControl& control) {
    std::vector<std::string> ids;
    for (int32_t i = 0; i < control.GetItemCount(); ++i) ids.push_back(control.GetItem(i)->id.ToUtf8());
    return ids;
}

// Finds the nth item with this id, counting from 0, or null. The countdown runs only for matching
// ids because && stops early: with Next, Random, Random and nth 1, the first Random lowers nth to
// 0 and the second is returned.
YSwitchItem* Item(const YControl& control, const char* id, int32_t nth = 0) {
    for (int32_t i = 0; i < control.GetItemCount(); ++i)
        if (control.GetItem(i)->id == T(id) && nth-- == 0) return control.GetItem(i);
    return nullptr;
}

// Calls the handler directly, without a mouse event. A failed ASSERT here leaves only this helper
// and the calling test runs on, so a caller that needs the item must check it itself.
void Click(YSwitchItem* item) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->click);
    item->click(*item);
}

class YPresetsBarTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), T("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
    }
    void TearDown() override {
        // The window was made in gui's context, so it is deleted while gui is still alive.
        delete window;
        // The queue is global: whatever is still pending runs now, before gui is destroyed, and
        // does not spill into the next test.
        YPendingEventQueue::Global().ExecuteAll();
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
};

TEST_F(YPresetsBarTests, TheBarsItemsCarryTheirKeysHelpAndGroupEnds) {
    BarFixture f;
    // With both flags set the bar makes Presets, Previous, Next and Random. The next two calls add
    // a second Random, then Copy and Paste: 4 + 1 + 2 = 7 items.
    YPresetsButton* button = f.bar.CreatePresetsBar(*window, 1, true, true);
    f.bar.CreateRandomButton(*window, true, true);
    f.bar.CreateClipboardBar(*window);
    EXPECT_EQ(Ids(*window),
              (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Random", "Copy", "Paste"}));
    // Keys and group ends go by item index. The second Random has key 166 and so sorts behind Copy
    // and Paste, which share 165, although it was made before them.
    const std::vector<int> keys{156, 157, 158, 159, 166, 165, 165};
    const std::vector<bool> ends{false, false, false, true, true, false, true};
    for (int32_t i = 0; i < window->GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window->GetItem(i)->orderKey, keys[size_t(i)]);
        EXPECT_EQ(window->GetItem(i)->groupEnd, ends[size_t(i)]);
        EXPECT_FALSE(window->GetItem(i)->help.IsEmpty());
        EXPECT_FALSE(window->GetItem(i)->isSwitch);
    }
    EXPECT_EQ(f.bar.GetBarItems().size(), 7u);
    // Name mode 1: the default caption beside the presets icon, within 100..320.
    EXPECT_EQ(button->caption, "Default");
    EXPECT_EQ(button->icon, YPresetsBar::kIconPresets);
    EXPECT_EQ(button->maximumWidth, 320);
    EXPECT_EQ(button->minimumWidth, 100);
    EXPECT_EQ(Item(*window, "Random", 1)->caption, "Random");
    EXPECT_EQ(Item(*window, "Random", 1)->icon, -1);

    // Name mode 0: the icon alone, and the caption is left alone afterwards.
    YControl other(window, T("other"));
    BarFixture g;
    YPresetsButton* plain = g.bar.CreatePresetsBar(other, 0, false, false);
    EXPECT_FALSE(g.bar.GetShowPresetName());
    EXPECT_TRUE(plain->groupEnd) << "the only item ends its group";
    // Loaded through the manager, so the bar has a preset name it could show. The caption staying
    // empty after the update is therefore due to name mode 0.
    ASSERT_TRUE(g.manager.LoadRelativePreset(1));
    g.bar.UpdatePresetCaption();
    EXPECT_TRUE(plain->caption.IsEmpty());
    EXPECT_FALSE(plain->showText);
}

TEST_F(YPresetsBarTests, ArrowsAndRandomStepThroughThePresetsAndTheNameFollows) {
    BarFixture f;
    YPresetsButton* button = f.bar.CreatePresetsBar(*window, 1, true, true);
    // Counts calls of closePresetWindow: one for each step that loads a preset, none for a
    // declined one.
    int32_t closes = 0;
    f.bar.closePresetWindow = [&] { ++closes; };
    // With no current preset, a step of +1 lands on the first one, "a". From there the steps wrap
    // round at both ends of the list.
    Click(Item(*window, "Next"));
    EXPECT_EQ(button->caption, "a");
    EXPECT_EQ(f.client.value, 'a');
    Click(Item(*window, "Previous"));
    EXPECT_EQ(button->caption, "c") << "the first's previous is the last";
    Click(Item(*window, "Next"));
    EXPECT_EQ(button->caption, "a") << "the last's next is the first";
    EXPECT_EQ(closes, 3);
    Click(Item(*window, "Random"));
    // The choice is random, so only the exclusion of the current preset can be checked; "b" and
    // "c" are both right.
    EXPECT_NE(button->caption, "a") << "a random preset other than the current one";
    EXPECT_EQ(closes, 4);

    // A declined load changes neither the current preset nor its name.
    const YString shown = button->caption;
    f.client.decline = true;
    Click(Item(*window, "Next"));
    Click(Item(*window, "Random"));
    EXPECT_EQ(button->caption, shown);
    EXPECT_EQ(f.manager.GetCurrentPreset().name, shown);
    EXPECT_EQ(closes, 4);
}

TEST_F(YPresetsBarTests, ThePresetsButtonOpensTheWindowOrWithCtrlLoadsARandomPreset) {
    BarFixture f;
    YPresetsButton* button = f.bar.CreatePresetsBar(*window, 1, false, false);
    int32_t opened = 0;
    // No window to open yet: the click reports it.
    Click(button);
    // The pre-increment counts the call and makes the callback return true.
    f.bar.showPresetWindow = [&](YControl& control) {
        EXPECT_EQ(&control, window);
        return ++opened > 0;
    };
    Click(button);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(button->caption, "Default");
    // The modifier is set on the window system before the click, and the unchanged count shows
    // that Ctrl replaces opening the window. It is cleared again below so that later calls don't
    // see it.
    gui.system->modifiers = kModifierCtrl;
    Click(button);
    EXPECT_EQ(opened, 1);
    // No preset was current, so any of the three may be loaded and only the change from "Default"
    // is certain.
    EXPECT_NE(button->caption, "Default");
    gui.system->modifiers = 0;

    // An unusable collection: every handler declines and the items are disabled.
    f.manager.SetPresetType(&f.client, YString(), YString());
    // The handlers are called directly because Click drops their result, and the result is what
    // tells that they declined.
    EXPECT_FALSE(f.bar.OnPresetsButtonClick(*window));
    EXPECT_FALSE(f.bar.LoadRelativePreset(*window, 1));
    EXPECT_FALSE(f.bar.LoadRandomPreset(*window));
    EXPECT_FALSE(f.bar.ClipboardCopy(*window));
    f.bar.UpdatePresetCaption();
    EXPECT_FALSE(button->enabled);
}

TEST_F(YPresetsBarTests, CopyAndPasteCarryTheSettingsAndRefuseOtherText) {
    BarFixture f;
    f.bar.CreatePresetsBar(*window, 1, false, true);
    f.bar.CreateClipboardBar(*window);
    f.bar.editorControl = window;
    ASSERT_TRUE(f.manager.LoadRelativePreset(1));
    f.bar.UpdatePresetCaption();
    // One round per clipboard format: plain Copy writes text starting with '$', Alt writes XML.
    // Paste has to accept both.
    for (uint8_t modifiers : {uint8_t(0), kModifierAlt}) {
        SCOPED_TRACE(int(modifiers));
        f.client.value = 0.25;
        gui.system->modifiers = modifiers;
        Click(Item(*window, "Copy"));
        // Cleared before Paste, so that only Copy runs with Alt held.
        gui.system->modifiers = 0;
        EXPECT_EQ(f.clipboard.GetText()[0] == u'$', modifiers == 0) << "Alt copies readable XML";
        // Overwrites the copied 0.25, so the value can only come back through Paste. 0.25 is exact
        // in binary, which allows the plain comparison.
        f.client.value = 9;
        Click(Item(*window, "Paste"));
        EXPECT_EQ(f.client.value, 0.25);
        // Paste leaves the current preset and its name as they were.
        EXPECT_EQ(f.manager.GetCurrentPreset().name, "a");
        EXPECT_EQ(f.bar.GetPresetsButton()->caption, "a");
    }
    // Four kinds of refusal: no text, text of neither format, the '$' mark followed by an unusable
    // rest, and well-formed XML with another element name. In each case the client's 7 must
    // survive.
    for (const char* text : {"", "not settings", "$!!!", "<other value=\"1\"/>"}) {
        SCOPED_TRACE(text);
        f.clipboard.SetText(T(text));
        f.client.value = 7;
        EXPECT_FALSE(f.bar.ClipboardPaste(*window));
        EXPECT_EQ(f.client.value, 7);
    }
}

TEST_F(YPresetsBarTests, ItemsAndTheBarMayGoInEitherOrder) {
    // The editor goes first: the bar forgets its items.
    {
        BarFixture f;
        auto* editor = new YControl(window, T("editor"));
        f.bar.CreatePresetsBar(*editor, 1, true, true);
        f.bar.CreateClipboardBar(*editor);
        ASSERT_EQ(f.bar.GetBarItems().size(), 6u);
        delete editor;
        EXPECT_EQ(f.bar.GetPresetsButton(), nullptr);
        EXPECT_TRUE(f.bar.GetBarItems().empty());
        // Must cope with having no presets button, as the bar has just dropped its pointer to it.
        f.bar.UpdatePresetCaption();
    }
    // An item removed on its own leaves the bar's list.
    {
        BarFixture f;
        auto* editor = new YControl(window, T("editor"));
        f.bar.CreateClipboardBar(*editor);
        // One bar can have items in two controls. Deleting the editor takes Copy and Paste with
        // it, while Presets lives on in this control.
        YControl other(window, T("other"));
        f.bar.CreatePresetsBar(other, 1, false, false);
        delete editor;
        ASSERT_EQ(f.bar.GetBarItems().size(), 1u);
        EXPECT_EQ(f.bar.GetBarItems()[0], f.bar.GetPresetsButton());
    }
    // The bar goes first: its items stay and their clicks do nothing.
    auto* editor = new YControl(window, T("editor"));
    {
        BarFixture f;
        f.bar.CreatePresetsBar(*editor, 1, true, true);
    }
    // The handlers are emptied, not merely inert, so code that calls click has to test it first,
    // as Click does.
    for (int32_t i = 0; i < editor->GetItemCount(); ++i) EXPECT_FALSE(editor->GetItem(i)->click);
    delete editor;
}

// The built-in pack the build writes.
TEST(YPresetsBarScreenTests, TheCaptionShowsTheItemsInKeyOrderWithGroupGaps) {
    YX11TestHost host(520, 140);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // There is no GUI fixture here to provide the folders, so they are set up before BarFixture
    // adds its presets.
    YPresetTestFolders folders;
    BarFixture f;
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    style->SetResources(LoadBuiltInStylePack());
    style->LoadSettings(YXMLItem());
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    auto* window = new YControl(module.GetContextControl(), T("Envelope"));
    window->size = {520, 140};
    window->controlType = 2;
    window->SetCaption(T("Envelope"), 2);
    window->Clear(YControlFlag::GrowToMinimal);
    window->Clear(YControlFlag::AutoSaveState);
    // Made in another order than they show: the keys arrange them.
    f.bar.CreateClipboardBar(*window);
    f.bar.CreateRandomButton(*window, true, true);
    f.bar.CreatePresetsBar(*window, 1, true, true);
    // The name is set before the window is laid out, so the button is sized with the caption "a".
    ASSERT_TRUE(f.manager.LoadRelativePreset(1));
    f.bar.UpdatePresetCaption();
    window->CreateNativeWindow(T("Envelope"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    window->Relayout();
    host.Pump(300);
    // The static_cast checks nothing at run time: it relies on kTag finding a service of exactly
    // this type.
    const auto* record = static_cast<YCaptionButtons*>(window->FindService(YCaptionButtons::kTag));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->itemButtons.size(), 7u);
    std::vector<std::string> order;
    for (const auto& [item, button] : record->itemButtons) order.push_back(item->id.ToUtf8());
    EXPECT_EQ(order,
              (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Copy", "Paste", "Random"}));
    // Buttons touch inside a group; a group's end is followed by a gap.
    for (size_t i = 0; i + 1 < record->itemButtons.size(); ++i) {
        SCOPED_TRACE(i);
        const YControl* left = record->itemButtons[i].second;
        const YControl* right = record->itemButtons[i + 1].second;
        // Distance from the left button's right edge to the right button's left edge: a button at
        // 10 with width 24 and a neighbour at 34 give 0, a neighbour at 40 gives 6.
        const int32_t gap = right->position.x - (left->position.x + left->size.x);
        EXPECT_EQ(gap > 0, record->itemButtons[i].first->groupEnd);
        // An overlap would give a negative gap, which the check above accepts inside a group, so
        // it is ruled out here.
        EXPECT_GE(gap, 0);
    }
    const YControl* name = record->itemButtons[0].second;
    EXPECT_GE(name->size.x, 100);
    EXPECT_LE(name->size.x, 320);
    host.SaveScreenshot(host.Capture(), "PresetsBar");
    delete window;
}

// The Random settings button: the mix leaves no current preset, so the bar
// shows its default caption again, also when the client declined the mix.
TEST_F(YPresetsBarTests, RandomSettingsShowTheDefaultCaptionEvenWhenDeclined) {
    BarFixture f;
    YPresetsButton* button = f.bar.CreatePresetsBar(*window, 1, true, true);
    f.bar.generateRandomSettings = [&](YControl&) { return f.manager.GenerateRandomSettings() != 0; };
    f.bar.CreateRandomButton(*window, true, true);
    f.bar.editorControl = window;
    for (const bool decline : {false, true}) {
        Click(Item(*window, "Next"));
        f.client.decline = false;
        // Makes sure a preset name is showing, as otherwise the check for "Default" below would
        // prove nothing.
        ASSERT_NE(button->caption, "Default");
        // Set only after Next has loaded its preset, since a declined load would leave the default
        // caption in place from the start.
        f.client.decline = decline;
        // Index 1 is the settings button made by CreateRandomButton; index 0 is the bar's own
        // Random, which loads a preset.
        Click(Item(*window, "Random", 1));
        EXPECT_EQ(button->caption, "Default") << decline;
    }
}

} // namespace YPresetsBarTestsDetail
