/*
 * Runs the product's editor in an X window of the test, with the plug-in started in a test host
 * adapter and the user folders redirected to a temporary folder. The usual path is to start the
 * plug-in, initialise the GUI module, create the editor window, attach it to the host window and
 * drive it by pumping the host while calling RunGUI. Waiting is a pump with a condition and a time
 * limit, followed by an expectation that reports a timeout. The objects are locals, so their order
 * matters: the editor window is declared after the module, the adapter and the host, and goes
 * before them.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "editor/YSettingsFiles.h"
#include "editor/presets/YPresetNameControl.h"
#include "graphics/YPNGImage.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "io/module/YWarningBox.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "platform/X11TestInput.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "product/tests/editor/CustomPluginEditorSession.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

namespace CustomPluginEditorTestsDetail {

YString T(const char* text) {
    return YString::ConstructAnsi(text);
}

// Searches depth first: a child is compared, then its whole subtree, before the next sibling. The
// parent itself is not compared, the first match wins, and null means that no descendant has the
// id.
YControl* FindChild(YControl& parent, const char* id) {
    for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
        YControl* child = parent.GetChild(i);
        if (child->GetId() == YString::FromUtf8(id)) return child;
        if (YControl* found = FindChild(*child, id)) return found;
    }
    return nullptr;
}

} // namespace CustomPluginEditorTestsDetail

using namespace CustomPluginEditorTestsDetail;

// The product's own editor on a started plug-in with three presets in the
// user folder: its arrows step through the files and the name control
// follows; settings copied through the clipboard come back whole.
TEST(CustomPluginEditorTests, PresetArrowsStepThroughTheFilesAndClipboardSettingsComeBack) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    user.Set("XDG_DOCUMENTS_DIR", folder.PathOf("docs"));
    // The preset root is set through a static method, so it outlasts this plug-in; the last line
    // of the test sets it again for the tests that follow.
    CustomPlugin::SetMachinePresetRoot(folder.TextOf("share"));

    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);

    // Parameter numbers start at 1 here while the list starts at 0, so set(1, v) writes the entry
    // Get(0).
    const auto set = [&](int32_t number, double v) {
        YMultiParameter& multi = *plugin->GetMultiParameters().Get(number - 1);
        multi.GetValueParameter().Member().SetValue(v);
        multi.GetValueParameter().SetCurrentValue(v);
        multi.Refresh();
        multi.ApplyToLinks(false, true);
    };
    // A snapshot of all public parameters in list order, normalised: element 0 belongs to the
    // parameter that set() calls number 1.
    const auto values = [&] {
        std::vector<double> all;
        for (int32_t i = 1; i <= plugin->GetPublicMulti(); i++)
            all.push_back(plugin->GetMultiParameters().Get(i - 1)->GetValueParameter().GetNormalized());
        return all;
    };
    const char* names[] = {"Alpha", "Bravo", "Charlie"};
    // Each preset gets its own value of parameter 1: Alpha 0.2, Bravo 0.4, Charlie 0.6. The value
    // later tells which file was really loaded, apart from the name shown.
    for (int32_t i = 0; i < 3; ++i) {
        set(1, 0.2 + 0.2 * i);
        plugin->SavePresetFile(YString(), T(names[i]), YString());
    }
    // Saving has left parameter 1 at Charlie's 0.6. Loading Alpha brings it to 0.2 and makes the
    // first file the starting point for the arrows.
    plugin->LoadPreset(YString(), T("Alpha"), YString());

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Attach(host.Window()));
    YPluginEditorPanel& panel = *window.GetPanel();
    // A failed cast gives null as a missing child does, so the one check below covers both a lost
    // id and a control of another type.
    auto* name = dynamic_cast<YPresetNameControl*>(FindChild(panel, "presets"));
    YControl* next = FindChild(panel, "presetnext");
    YControl* prev = FindChild(panel, "presetprev");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prev, nullptr);
    // The callback returns false, so this pump lasts its full time. The clicks below need the
    // controls laid out, as they are aimed at their positions.
    host.Pump(1000, [&] {
        YPluginEditorWindow::RunGUI();
        return false;
    });
    EXPECT_NE(name->GetShownText().ToUtf8().find("Alpha"), std::string::npos)
        << name->GetShownText().ToUtf8();

    // Aims at the middle of the control, read at the time of the click: a button at x 100 that is
    // 30 wide is clicked at x 115.
    const auto click = [&](YControl& button) {
        host.Click(button.totalPosition.x + button.size.x / 2, button.totalPosition.y + button.size.y / 2);
    };
    const auto waitFor = [&](const char* preset) {
        // Waits for both the plug-in's preset name and the text of the name control, as the
        // control may follow later than the load. The expectations after the pump repeat the two
        // conditions, so a timeout shows which one was not met.
        host.Pump(5000, [&] {
            YPluginEditorWindow::RunGUI();
            return plugin->GetCurrentPresetName(YString()) == T(preset) &&
                   name->GetShownText().ToUtf8().find(preset) != std::string::npos;
        });
        EXPECT_EQ(plugin->GetCurrentPresetName(YString()).ToUtf8(), preset);
        EXPECT_NE(name->GetShownText().ToUtf8().find(preset), std::string::npos)
            << name->GetShownText().ToUtf8();
    };
    click(*next);
    waitFor("Bravo");
    // Bravo was saved with 0.2 + 0.2 * 1 = 0.4, so this proves that the step loaded the file and
    // did not merely change the name.
    EXPECT_NEAR(values()[0], 0.4, 1e-6);
    click(*next);
    waitFor("Charlie");
    host.SaveScreenshot(host.Capture(), "ProductEditorPresetStep");
    click(*prev);
    waitFor("Bravo");
    click(*prev);
    waitFor("Alpha");
    EXPECT_NEAR(values()[0], 0.2, 1e-6);

    // Copy, change every value, paste: all of them come back.
    set(2, 0.3);
    // At this point parameter 1 holds Alpha's 0.2 and parameter 2 holds 0.3, so the copy has a
    // value that is in none of the preset files.
    const std::vector<double> copied = values();
    YSettingsFiles::CopySettingsToClipboard(*plugin);
    // Odd numbers go to 0.9 and even ones to 0.1: parameter 1 moves from 0.2 to 0.9, parameter 2
    // from 0.3 to 0.1.
    for (int32_t i = 1; i <= plugin->GetPublicMulti(); i++) set(i, i % 2 ? 0.9 : 0.1);
    // Without a real difference here, the comparison after the paste would hold even if the paste
    // did nothing.
    ASSERT_NE(values(), copied);
    YSettingsFiles::PasteSettingsFromClipboard(*plugin);
    // Compared exactly, with no tolerance: the text on the clipboard has to carry each value
    // without loss.
    EXPECT_EQ(values(), copied);

    window.Detach();
    CustomPlugin::SetMachinePresetRoot(T("/usr/local/share"));
}

// The copy button with Ctrl saves the settings to a file chosen in the file
// window, with Alt loads them back; the settings menu's screenshot asks for
// its path there too.
TEST(CustomPluginEditorTests, SettingsFilesAndTheScreenshotAskThroughTheFileWindow) {
    using Driver = YDialogTest::DialogDriver<YFileSelectionWindow>;
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);
    YMultiParameter& first = *plugin->GetMultiParameters().Get(0);
    const auto set = [&](double v) {
        first.GetValueParameter().Member().SetValue(v);
        first.GetValueParameter().SetCurrentValue(v);
        first.Refresh();
    };
    const auto value = [&] { return first.GetValueParameter().GetNormalized(); };

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Attach(host.Window()));
    YPluginEditorPanel& panel = *window.GetPanel();
    YControl* copy = FindChild(panel, "copyab");
    ASSERT_NE(copy, nullptr);
    host.Pump(1000, [&] {
        YPluginEditorWindow::RunGUI();
        return false;
    });
    const YString shown = folder.TextOf("");
    // First step of each driver below: the file window's fields and buttons are not touched until
    // the window has been laid out.
    const auto laidOut =
        Driver::WaitFor([](YFileSelectionWindow& w) { return w.Has(YControlFlag::LaidOut); });
    // Ctrl (Control_L) or Alt (Alt_L) held over a click of the copy button,
    // until the file window's choice has run.
    const auto clickWith = [&](unsigned long key, Driver& driver, const std::function<bool()>& done) {
        // The key goes down first and the panel must report a modifier before the click is sent; a
        // click handled earlier would count as a plain one and open no file window.
        X11TestInput::Key(host.Display(), key, true);
        host.Pump(2000, [&] {
            YPluginEditorWindow::RunGUI();
            return panel.GetModifierKeys() != 0;
        });
        host.Click(copy->totalPosition.x + copy->size.x / 2, copy->totalPosition.y + copy->size.y / 2);
        // The driver having done its steps is not enough, since the file is written or loaded
        // after the window's choice. done() waits for that result too.
        host.Pump(10000, [&] {
            YPluginEditorWindow::RunGUI();
            return driver.next == driver.steps.size() && done();
        });
        // The key is released and the release pumped through before returning. Otherwise Ctrl from
        // the save would still be held during the Alt click of the load.
        X11TestInput::Key(host.Display(), key, false);
        host.Pump(100, [&] {
            YPluginEditorWindow::RunGUI();
            return false;
        });
        EXPECT_FALSE(driver.gaveUp);
    };

    set(0.7);
    // Read back after setting, so the later comparison is between two results of the same getter
    // and not with the literal 0.7.
    const double saved = value();
    const std::string file = folder.PathOf("mix.settings");
    {
        // The name is typed without an extension while the file awaited is "mix.settings", so this
        // also checks that the extension is added.
        Driver driver({laidOut, [&](YFileSelectionWindow& w) {
                           w.GoToPath(shown, false);
                           w.GetFileNameField()->SetText(T("mix"));
                           w.GetOkButton().Click();
                       }});
        clickWith(0xffe3, driver, [&] { return std::ifstream(file).good(); });
    }
    // Binary mode keeps the line ending as it was written, which the check for a single line
    // relies on.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(text.str().front(), '$');
    // The first line break found must be the last two characters. In a text of 50 characters it
    // has to be at 48; a break further up would be found first and fail.
    EXPECT_EQ(text.str().find("\r\n"), text.str().size() - 2) << "one line";

    set(0.1);
    // Makes sure that the value has left the saved one, since the wait for the load ends as soon
    // as the two are equal.
    ASSERT_NE(value(), saved);
    {
        // Loading picks an existing file, so here the full name is selected in the list and not
        // typed.
        Driver driver({laidOut, [&](YFileSelectionWindow& w) {
                           w.GoToPath(shown, false);
                           w.SelectFileName(T("mix.settings"), false);
                           w.GetOkButton().Click();
                       }});
        clickWith(0xffe9, driver, [&] { return value() == saved; });
    }
    EXPECT_DOUBLE_EQ(value(), saved);

    // The screenshot, written as PNG whatever the name ends in; the command
    // adds ".png" only where the name has no extension (the dialog keeps the
    // typed name).
    struct Case {
        const char* typed;
        const char* written;
    };
    for (const Case& c : {Case{"shot", "shot.png"}, Case{"shot.jpg", "shot.jpg"}}) {
        SCOPED_TRACE(c.typed);
        Driver driver({laidOut, [&](YFileSelectionWindow& w) {
                           w.GoToPath(shown, false);
                           w.GetFileNameField()->SetText(T(c.typed));
                           w.GetOkButton().Click();
                       }});
        // The driver has to exist before this call: nothing pumps afterwards, so its steps run
        // while the command waits in the file window, and the file is there when the command
        // returns.
        plugin->RunEditorCommand(210, panel);
        EXPECT_FALSE(driver.gaveUp);
        YBitmap image;
        LoadPNGFile(image, folder.TextOf(c.written));
        // The picture has the panel's own size, which shows that the whole panel was taken, not a
        // part of it.
        EXPECT_EQ(image.GetWidth(), panel.size.x);
        EXPECT_EQ(image.GetHeight(), panel.size.y);
    }
    window.Detach();
}

// A module renamed while the editor is open: the owner's settings update on
// the UI thread repaints the whole editor.
TEST(CustomPluginEditorTests, ARenamedModuleRepaintsTheOpenEditor) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);
    ASSERT_GT(plugin->GetEntryCount(), 0);

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Attach(host.Window()));
    YControl& root = *window.GetRoot();
    // Waits for the first paint to be done, as a repaint still pending from opening would look
    // like the one that the rename should cause.
    host.Pump(5000, [&] {
        YPluginEditorWindow::RunGUI();
        return !root.repaintPending;
    });
    // Runs whatever updates were left over from the start, so that the second call below handles
    // the rename alone. The check after it confirms that this left no repaint behind.
    plugin->ProcessUpdate();
    ASSERT_FALSE(root.repaintPending);

    YAudioPlugin& member = *plugin->GetEntry(0).plugin;
    // Reports a change of name without changing the name; the report is what sets off the owner's
    // update.
    member.GetMembership().ReportNameChanged(member);
    plugin->ProcessUpdate();
    // Checked with no pump in between, because painting would clear the flag again.
    EXPECT_TRUE(root.repaintPending);
    window.Detach();
}

// While the editor is open in the host (in one view or two), the plug-in's
// updates run on the GUI's own tick and the host's timer leaves them; once
// the last view closes the host's timer runs them again.
TEST(CustomPluginEditorTests, AnOpenEditorRunsThePluginsUpdatesOnItsOwnTick) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);
    ASSERT_GT(plugin->GetEntryCount(), 0);
    // Counts how often the plug-in's settings update has run, whoever ran it. The tests tell the
    // GUI tick from the host's timer by which of them they let run before reading the count.
    struct Counter : YEventReceiver {
        void OnSettingsChanged(YPluginEventRecord*) { ++updates; }
        int32_t updates = 0;
    } counter;
    plugin->Events().settingsChanged.ConnectHandler(&counter, &Counter::OnSettingsChanged);
    YAudioPlugin& member = *plugin->GetEntry(0).plugin;

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Attach(host.Window()));
    EXPECT_TRUE(plugin->GetEditor().GetEditorState().HasEditor());
    member.GetMembership().ReportNameChanged(member);
    // RunGUI is not called here, so the host's timer is the one that could run the update; the
    // count has to stay at 0.
    adapter.RunTimer(300);
    EXPECT_EQ(counter.updates, 0) << "the host's timer left the update to the editor";
    host.Pump(5000, [&] {
        YPluginEditorWindow::RunGUI();
        return counter.updates > 0;
    });
    // One report gives exactly one update: a higher count would mean that a second runner handled
    // it as well.
    EXPECT_EQ(counter.updates, 1) << "the GUI tick ran the update";

    // A second view of the plug-in keeps the editor shown when the first closes.
    YPluginEditorWindow other(&module, plugin);
    // Both windows show the same plug-in and are attached to the same host window, so closing one
    // tests that the shared editor state counts views and is not simply switched off.
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.Attach(host.Window()));
    window.Detach();
    EXPECT_TRUE(plugin->GetEditor().GetEditorState().guiShown.load());
    member.GetMembership().ReportNameChanged(member);
    adapter.RunTimer(300);
    EXPECT_EQ(counter.updates, 1) << "the host's timer left the update to the other view";
    host.Pump(5000, [&] {
        YPluginEditorWindow::RunGUI();
        return counter.updates > 1;
    });
    EXPECT_EQ(counter.updates, 2);

    other.Detach();
    EXPECT_FALSE(plugin->GetEditor().GetEditorState().guiShown.load());
    EXPECT_FALSE(plugin->GetEditor().GetEditorState().HasEditor());
    // Both windows are detached but still in scope, and so are their panels. The handlers go with
    // the panels, not with Detach.
    EXPECT_EQ(YPluginGUITick::TickEvent().HandlerCount(), 2)
        << "each view's panel stays its status control until it goes; the tick stops with the last view";
    // No GUI tick follows this third report, so the step from 2 to 3 can come from the host's
    // timer alone.
    member.GetMembership().ReportNameChanged(member);
    adapter.RunTimer(100);
    EXPECT_EQ(counter.updates, 3) << "a closed editor leaves the update to the host's timer";
    // The counter is declared after the adapter and is destroyed before it, so it is disconnected
    // while both still exist.
    plugin->Events().settingsChanged.Disconnect(&counter);
}

// The product's panel is the plug-in's status control while the editor is
// open: the plug-in's updates reach it on the GUI tick, no second control
// runs them, and it leaves the tick when it goes.
TEST(CustomPluginEditorTests, TheOpenEditorsPanelIsThePluginsStatusControl) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);
    ASSERT_GT(plugin->GetEntryCount(), 0);
    struct Counter : YEventReceiver {
        void OnSettingsChanged(YPluginEventRecord*) { ++updates; }
        int32_t updates = 0;
    } counter;
    plugin->Events().settingsChanged.ConnectHandler(&counter, &Counter::OnSettingsChanged);
    YAudioPlugin& member = *plugin->GetEntry(0).plugin;
    YPluginEditorState& state = plugin->GetEditor().GetEditorState();

    YWindowsModule module;
    module.InitializeGUI();
    {
        // The inner block ends the window's life while the plug-in and the module go on, so the
        // handler count can be read after the panel is gone.
        YPluginEditorWindow window(&module, plugin);
        ASSERT_TRUE(window.Create());
        YPluginEditorPanel* panel = window.GetPanel();
        ASSERT_NE(panel, nullptr);
        // The panel is tied to the plug-in's editor object, not to the plug-in. The cast gives the
        // base class pointer that GetPlugin returns, so the same kind of pointer is compared.
        EXPECT_EQ(panel->GetPlugin(), static_cast<YStatusControlPlugin*>(&plugin->GetEditor()));
        EXPECT_TRUE(panel->Has(YControlFlag::PluginControl));
        ASSERT_TRUE(window.Attach(host.Window()));
        EXPECT_TRUE(state.HasEditor());
        EXPECT_EQ(YPluginGUITick::TickEvent().HandlerCount(), 1) << "the panel alone runs the updates";
        member.GetMembership().ReportNameChanged(member);
        host.Pump(5000, [&] {
            YPluginEditorWindow::RunGUI();
            return counter.updates > 0;
        });
        EXPECT_EQ(counter.updates, 1) << "the update reached the panel on the GUI tick";
        window.Detach();
        // Detach already takes the editor out of the state; the handler on the tick stays until
        // the window is destroyed at the end of the block.
        EXPECT_FALSE(state.HasEditor());
    }
    EXPECT_EQ(YPluginGUITick::TickEvent().HandlerCount(), 0);
    plugin->Events().settingsChanged.Disconnect(&counter);
}

// A pending editor size waits for the editor to open and then resizes its
// window, scaled, at the background's aspect.
TEST(CustomPluginEditorTests, APendingEditorSizeResizesTheOpenEditor) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    const YPoint first = window.GetHostSize();
    YPluginEditorState& state = plugin->GetEditor().GetEditorState();
    // Both sides are halved, so the request keeps the proportions of the present size and the
    // aspect rule has nothing to correct beyond rounding.
    state.pendingWidth = first.x / 2;
    state.pendingHeight = first.y / 2;
    state.resizePending = 1;
    // Created but not attached does not count as open: the call must leave both the size and the
    // request alone.
    plugin->ApplyPendingEditorSize();
    EXPECT_EQ(window.GetHostSize().x, first.x) << "no editor is open yet";
    EXPECT_EQ(state.resizePending, 1);

    ASSERT_TRUE(window.Attach(host.Window()));
    // The request is not written again. It has survived the earlier call, and that is what lets a
    // size set before opening take effect later.
    plugin->ApplyPendingEditorSize();
    // One pixel of tolerance covers the rounding of halving, scaling and keeping the aspect.
    EXPECT_NEAR(window.GetHostSize().x, first.x / 2, 1);
    EXPECT_NEAR(window.GetHostSize().y, first.y / 2, 1);
    // The flag is cleared once the size is applied, so later calls do not resize the window again.
    EXPECT_EQ(state.resizePending, 0);
    window.Detach();
    EXPECT_EQ(state.window, nullptr);
}

// Every zoom entry is remembered as the editor shows it, and the next editor
// opens at that size; no stored size opens the default zoom. (The smallest
// zoom's height of 95 was stored as 100, and "0,0" opened the smallest.)
TEST(CustomPluginEditorTests, TheZoomedSizeIsRememberedAsShownAndOpensTheNextEditor) {
    YX11TestHost host(1900, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);
    YWindowsModule module;
    module.InitializeGUI();
    YPoint defaultZoom;
    // The commands 0 to 4 are the zoom entries, and entry 2 is the default one whose size the end
    // of the test compares with.
    for (int32_t entry = 0; entry < 5; ++entry) {
        YPoint shown;
        {
            YPluginEditorWindow window(&module, plugin);
            ASSERT_TRUE(window.Create());
            ASSERT_TRUE(window.Attach(host.Window()));
            window.GetPanel()->RunSettingsCommand(entry, {});
            YPluginEditorWindow::RunGUI();
            // The size is read from the window after the command, so the stored width and height
            // are compared with what is shown and not with a calculated zoom.
            shown = window.GetHostSize();
            if (entry == 2) defaultZoom = shown;
            EXPECT_EQ(plugin->GetEditorWidth(), shown.x) << entry;
            EXPECT_EQ(plugin->GetEditorHeight(), shown.y) << entry;
            window.Detach();
        }
        // The previous window is gone by now, so the size can come from the plug-in alone. Create
        // is enough for it; the window needs no attaching.
        YPluginEditorWindow next(&module, plugin);
        ASSERT_TRUE(next.Create());
        EXPECT_EQ(next.GetHostSize(), shown) << entry;
    }
    YXMLItem state(T("State"));
    // Writes the full state, replaces the size in it and reads it back, so the plug-in loads a
    // complete state in which nothing but the editor size differs.
    YXMLStore writing{YXMLStore::kWriting, &state};
    ASSERT_TRUE(plugin->GetStateStore().StoreLock(writing));
    YVariant none;
    none.SetText(T("0,0"));
    state.SetAttribute(YHashedString("EditorSize2"), none);
    YXMLStore reading{0, &state};
    ASSERT_TRUE(plugin->GetStateStore().StoreLock(reading));
    // A width of 0 means that no size is stored. Until this load the plug-in still held the size
    // of entry 4, so the default zoom below can't be a leftover.
    EXPECT_EQ(plugin->GetEditorWidth(), 0);
    YPluginEditorWindow fresh(&module, plugin);
    ASSERT_TRUE(fresh.Create());
    EXPECT_EQ(fresh.GetHostSize(), defaultZoom);
}

// The parameter replacement log of a load shows in the text viewer while
// the editor is open in the host, and only then.
TEST(CustomPluginEditorTests, TheReplacementLogShowsWhileTheEditorIsOpen) {
    YX11TestHost host(1600, 420);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = StartProductInTestHost(adapter);
    ASSERT_NE(plugin, nullptr);

    YWindowsModule module;
    module.InitializeGUI();
    YPluginEditorWindow window(&module, plugin);
    ASSERT_TRUE(window.Create());
    const YString replaced = T("Gain -> Input gain\n");
    // Logs one replacement and returns the caption of the window that opened for it, closing that
    // window at once. The title stays empty if no window came up.
    const auto logShows = [&] {
        std::string title;
        YDialogTest::DialogDriver<YControl> driver({[&](YControl& w) {
            title = w.GetCaptionLabel().GetText().ToUtf8();
            w.CloseWithResult(1);
        }});
        plugin->GetEditor().LogParameterReplacement(true, &replaced);
        // The log is emptied even when nothing is shown, so a replacement logged while the editor
        // is closed does not appear at the next opening.
        EXPECT_TRUE(plugin->GetHostTable().GetReplacementLog().IsEmpty()) << "cleared either way";
        return title;
    };
    EXPECT_EQ(logShows(), "") << "not before the editor opens";
    ASSERT_TRUE(window.Attach(host.Window()));
    EXPECT_EQ(logShows(), "Parameter replacement log");
    window.Detach();
    EXPECT_EQ(logShows(), "") << "not after it closed";
}

// New editor contents of the product are fitted to the screen once, unless
// the module's option is off. On a screen where the editor fits at once the
// style stays as it was: no style settings file is written.
TEST(CustomPluginEditorTests, NewContentsAreFittedToTheScreenWhereTheModuleAsks) {
    YX11TestHost host(1900, 500);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    for (const bool fit : {true, false}) {
        SCOPED_TRACE(fit);
        // Folder, plug-in and module are made anew for each case: the flag starts fresh, and the
        // search below finds files of this case alone.
        YTemporaryFolder folder;
        YScopedUserFolders user{folder};
        YTestHostAdapter adapter;
        CustomPlugin* plugin = StartProductInTestHost(adapter);
        ASSERT_NE(plugin, nullptr);
        YWindowsModule module;
        module.InitializeGUI();
        // Has to be set before Create, which is where the fitting is decided: the flag is checked
        // right after it, with no attach or tick between.
        module.fitToScreen = fit;
        YPluginEditorWindow window(&module, plugin);
        ASSERT_TRUE(window.Create());
        EXPECT_EQ(module.fitFlag, fit ? 1 : 0);
        bool styleFileWritten = false;
        // Looks through all subfolders, and "tyle" matches a name with "Style" as well as "style".
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            styleFileWritten =
                styleFileWritten || entry.path().filename().string().find("tyle") != std::string::npos;
        EXPECT_FALSE(styleFileWritten);
    }
}

// Each control of the description sits on the background at its "pos"
// times the zoom, at every zoom: the background covers the whole editor,
// so a border that the style gives the panel's client area must not move
// the knobs off their printed scales.
TEST(CustomPluginEditorTests, EveryControlSitsAtItsPlaceOnTheBackground) {
    CustomPluginEditorSession session(1900, 420);
    ASSERT_TRUE(session.Open());
    YPluginEditorWindow& window = *session.window;
    for (const double zoom : {1.0, 0.5}) {
        // The full size is 1800 by 380, so the zoom of 0.5 gives 900 by 190. The run after it lets
        // the new layout settle before positions are read.
        window.SetSize(int32_t(1800 * zoom), int32_t(380 * zoom));
        session.Run(300);
        int32_t checked = 0;
        for (const YXMLItem* element = session.plugin->GetGUIDescription()->GetFirstSubItem(); element;
             element = element->GetNext()) {
            const std::string target = element->GetAttributeText(YHashedString("target"), YString()).ToUtf8();
            // Elements whose target does not start with a digit are passed over. The cast is
            // needed because isdigit is undefined for negative values, which a plain char can
            // hold.
            if (target.empty() || !std::isdigit(static_cast<unsigned char>(target[0]))) continue;
            const std::string pos = element->GetAttributeText(YHashedString("pos"), YString()).ToUtf8();
            // For "120,45" the first stoi stops at the comma and gives 120; the second reads the
            // rest after the comma and gives 45.
            const int32_t x = std::stoi(pos), y = std::stoi(pos.substr(pos.find(',') + 1));
            const YControl* control = FindChild(*window.GetPanel(), target.c_str());
            ASSERT_NE(control, nullptr) << target;
            // Rounds to the nearest pixel, and halves go to the even one by default: at zoom 0.5 a
            // position of 25 gives 12 and one of 35 gives 18.
            EXPECT_EQ(control->totalPosition.x, int32_t(std::lrint(x * zoom))) << target << " at " << zoom;
            EXPECT_EQ(control->totalPosition.y, int32_t(std::lrint(y * zoom))) << target << " at " << zoom;
            ++checked;
        }
        // Guards the loop itself: had the filter skipped the elements, no position would have been
        // compared and the test would pass empty.
        EXPECT_EQ(checked, 12);
    }
}
