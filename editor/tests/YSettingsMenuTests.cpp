/*
 * Tests how the editor panel turns a plug-in's XML description into settings menu entries and
 * carries out the ids chosen from them. Plugin holds the parsed description and records what the
 * panel asks of it. BuildSettingsEntries returns the entries and fills a list of switches, which
 * RunSettingsCommand needs again to resolve the switch ids. Some tests call these two directly;
 * others open real windows, and MenuKeys presses keys in the menu from a timer. The commands
 * change global window settings, so Gui saves them before each test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/YPluginEditorPanel.h"
#include "graphics/YBitmap.h"
#include "graphics/YIMGImage.h"
#include "graphics/YImageEntry.h"
#include "gui/controls/YMenu.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinKnob.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "parameters/YParameterKinds.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "runtime/YFile.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestDeadline.h"
#include "testing/YX11TestHost.h"

namespace YSettingsMenuTestsDetail {

// A plug-in with a description, three switch parameters, oversampling and
// the commands it is asked to run.
class Plugin : public YPluginEditorSource {
public:
    explicit Plugin(const char* xml) {
        std::string text(xml);
        YMemoryStream stream(text.data(), int64_t(text.size()));
        YXMLDocument::Load(description, stream);
        const char* names[] = {"Linear", "Sidechain", "Lookahead"};
        for (int32_t i = 0; i < 3; ++i)
            switches[i].SetNames(nullptr, YString::FromUtf8(names[i]), YString(), YString());
    }
    void PrepareEditorImages() override {}
    YPoint GetRememberedEditorSize() const override { return {}; }
    void SetRememberedEditorSize(YPoint) override {}
    YXMLItem* GetGUIDescription() override { return &description; }
    int32_t GetEditorParameterCount() const override { return 3; }
    // Numbers count from 1, as in the description: 3 gives switches[2], while 0, -5 and 99 give
    // nullptr.
    YAutomatable* GetEditorParameter(int32_t number) override {
        return number >= 1 && number <= 3 ? &switches[number - 1] : nullptr;
    }
    int32_t GetOversamplingPower() const override { return power; }
    // A power of two: 3 stands for 8x, so the menu offers four entries, OFF, 2x, 4x and 8x, with
    // the ids 2000 to 2003.
    int32_t GetMaxOversamplingPower() const override { return 3; }
    void SetOversamplingPower(int32_t p) override { power = p; }
    bool SupportsSleepOnSilence() const override { return sleeps; }
    YString GetVersionText() const override { return YString::Static("1.2.3"); }
    // Only records the id, so a test can check which commands were passed on, in which order and
    // how often.
    void RunEditorCommand(int32_t id, YPluginEditorPanel&) override { commands.push_back(id); }

    YXMLItem description{YString::Static("plugin")};
    // The panel hands out pointers into this array, so a Plugin has to outlive the switch lists
    // built from it.
    YRangedParameter switches[3];
    int32_t power = 2;
    bool sleeps = false;
    std::vector<int32_t> commands;
};

struct Gui {
    // The old values are read before enable is set to 0 and before the module starts. Tests can
    // then count on 0 as the starting value, and one that needs another sets it before it creates
    // its window.
    Gui() {
        savedEnable = YWindows::GetGlobalSettings().enable;
        savedTablet = YWindows::GetGlobalSettings().tabletMode;
        savedSleep = YWindows::GetGlobalSettings().pluginSleepOnSilence.load();
        YWindows::GetGlobalSettings().enable = 0;
        module.InitializeGUI();
    }
    ~Gui() {
        YWindows::GetGlobalSettings().enable = savedEnable;
        YWindows::GetGlobalSettings().tabletMode = savedTablet;
        YWindows::GetGlobalSettings().pluginSleepOnSilence.store(savedSleep);
    }
    // The order of these members matters: users is built from folder, so folder comes first and is
    // destroyed last. The module goes before both, but after the destructor's body has restored
    // the settings.
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    int32_t savedEnable;
    bool savedTablet, savedSleep;
};

std::vector<int32_t> Ids(const std::vector<YSettingsMenuEntry>& entries) {
    std::vector<int32_t> ids;
    for (const YSettingsMenuEntry& e : entries) ids.push_back(e.id);
    return ids;
}

// Gives a pointer into the list, good only until the list is assigned again, or nullptr for an id
// that is not there. The tests use the nullptr to show that an entry is left out.
const YSettingsMenuEntry* Find(const std::vector<YSettingsMenuEntry>& entries, int32_t id) {
    for (const YSettingsMenuEntry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

class YSettingsMenuTests : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The members, and with them the GUI
    // module, are already built by then.
    void SetUp() override { ASSERT_TRUE(host.IsReady()) << "no X server: run under Xvfb"; }
    YX11TestHost host{100, 100};
    Gui gui;
};

TEST_F(YSettingsMenuTests, TheDescribedEntriesComeFirstAndOnlyValidTargetsNameASwitch) {
    Plugin plain("<plugin/>");
    YPluginEditorPanel plainPanel(gui.module.GetContextControl(), YString::Static("Editor"), plain);
    std::vector<YAutomatable*> multis;
    std::vector<YSettingsMenuEntry> entries = plainPanel.BuildSettingsEntries(multis);
    // No "menu" element: the zoom entries first, no separator before them.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].id, 0);
    EXPECT_EQ(entries[0].text, YString::Static("50%"));
    EXPECT_EQ(entries[0].icon, FindStandardIcon(YString::Static("zoomout")));
    EXPECT_EQ(Find(entries, 204)->text, YString::Static("Version: 1.2.3"));
    EXPECT_EQ(Find(entries, 301), nullptr);
    EXPECT_EQ(Find(entries, 302), nullptr);

    // Three of the seven targets are taken: "OverSampling" in any letter case, "3", and "1st",
    // which is read as 1. The numbers 0, -5 and 99 lie outside 1 to 3, and "x1" does not start
    // with a digit.
    Plugin described(R"(<plugin><menu target="OverSampling"/><menu target="3"/><menu target="0"/>
        <menu target="-5"/><menu target="x1"/><menu target="99"/><menu target="1st"/></plugin>)");
    described.switches[2].SetNormalized(1.0);
    described.switches[2].SetNormalizedChecked(1.0);
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), described);
    entries = panel.BuildSettingsEntries(multis);
    const std::vector<int32_t> ids = Ids(entries);
    ASSERT_GE(ids.size(), 8u);
    // Oversampling takes four ids, then come the switches in the order the description names them,
    // a separator with id -1, and 0 for the first zoom entry.
    const std::vector<int32_t> head(ids.begin(), ids.begin() + 8);
    EXPECT_EQ(head, (std::vector<int32_t>{2000, 2001, 2002, 2003, 1000, 1001, -1, 0}));
    EXPECT_EQ(Find(entries, 2003)->text, YString::Static("Oversampling 8x"));
    // The plug-in's power is 2, so 2002 (4x) is the one entry ticked.
    for (int32_t id : {2000, 2001, 2002, 2003})
        EXPECT_EQ(Find(entries, id)->icon, id == 2002 ? kIconCheckBoxOn : kIconCheckBoxOff) << id;
    // A switch's id is 1000 plus its place in this list, not its parameter number: 1000 is
    // switches[2] and 1001 is switches[0].
    ASSERT_EQ(multis.size(), 2u);
    EXPECT_EQ(multis[0], &described.switches[2]);
    EXPECT_EQ(multis[1], &described.switches[0]);
    EXPECT_EQ(Find(entries, 1000)->text, YString::Static("Lookahead"));
    EXPECT_EQ(Find(entries, 1000)->icon, kIconCheckBoxOn);
    EXPECT_EQ(Find(entries, 1001)->icon, kIconCheckBoxOff);

    // The sleep entries need the plug-in's support; the status line also
    // the setting.
    described.sleeps = true;
    YWindows::GetGlobalSettings().pluginSleepOnSilence.store(false);
    entries = panel.BuildSettingsEntries(multis);
    EXPECT_NE(Find(entries, 301), nullptr);
    EXPECT_EQ(Find(entries, 302), nullptr);
    YWindows::GetGlobalSettings().pluginSleepOnSilence.store(true);
    entries = panel.BuildSettingsEntries(multis);
    ASSERT_NE(Find(entries, 302), nullptr);
    EXPECT_EQ(Find(entries, 302)->text, YString::Static("Current status: Active"));
}

TEST_F(YSettingsMenuTests, CommandsToggleSwitchesAndSettingsAndPassThePluginsOnOnce) {
    Plugin described(R"(<plugin><menu target="2"/><menu target="oversampling"/></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), described);
    std::vector<YAutomatable*> multis;
    // Only the first menu element adds to the list, as oversampling has ids of its own. So 1000
    // means switches[1] in the calls below.
    panel.BuildSettingsEntries(multis);
    ASSERT_EQ(multis.size(), 1u);
    described.switches[1].SetNormalizedChecked(1.0);
    panel.RunSettingsCommand(1000, multis);
    EXPECT_DOUBLE_EQ(described.switches[1].GetValueNormalized(), 0.0);
    panel.RunSettingsCommand(1000, multis);
    EXPECT_DOUBLE_EQ(described.switches[1].GetValueNormalized(), 1.0);
    // An id past the listed switches does nothing.
    panel.RunSettingsCommand(1001, multis);

    // The power is the id less 2000, set outright and not toggled: 2003 gives 3, and 2000 gives 0,
    // which is OFF.
    panel.RunSettingsCommand(2003, multis);
    EXPECT_EQ(described.power, 3);
    panel.RunSettingsCommand(2000, multis);
    EXPECT_EQ(described.power, 0);

    const bool tablet = YWindows::GetGlobalSettings().tabletMode;
    // Gui left enable at 0, so this run turns it to 2 and the second run of 300 below turns it
    // back to 0.
    panel.RunSettingsCommand(300, multis);
    EXPECT_EQ(YWindows::GetGlobalSettings().enable, 2);
    panel.RunSettingsCommand(303, multis);
    EXPECT_EQ(YWindows::GetGlobalSettings().tabletMode, !tablet);
    // A changed setting is also written to disk, so the file has to exist after these commands.
    EXPECT_TRUE(YFile::Exists(YWindows::GetGPUSettingsPath()));
    panel.RunSettingsCommand(300, multis);
    EXPECT_EQ(YWindows::GetGlobalSettings().enable, 0);

    // All but two of these belong to the plug-in: 302 is the status line and 999 is no entry at
    // all. The whole list is compared, so it also shows that the commands run above did not reach
    // the plug-in.
    for (int32_t id : {200, 201, 202, 203, 204, 210, 220, 221, 302, 999})
        panel.RunSettingsCommand(id, multis);
    EXPECT_EQ(described.commands, (std::vector<int32_t>{200, 201, 202, 203, 204, 210, 220, 221}));
}

TEST_F(YSettingsMenuTests, ZoomEntriesSizeTheEditorFromItsImageAndNeverToNothing) {
    // Static, so that the buffer whose address goes to the global registry outlives the test.
    static YMemoryStream bytes;
    YBitmap bitmap(1200, 600);
    WriteYIMGImage(bitmap, bytes);
    RegisterImageResource(GetGlobalImageRegistry(), YString::Static("settingsback"), bytes.GetData(),
                          int32_t(bytes.GetSize()));
    Plugin plugin("<plugin/>");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), plugin);
    std::vector<YAutomatable*> multis;
    // Without an image the size stays.
    panel.SetSize(321, 123);
    panel.RunSettingsCommand(2, multis);
    EXPECT_EQ(panel.size, (YPoint{321, 123}));
    panel.LoadBackground(YString::Static("settingsback"));
    struct Case {
        int32_t id;
        YPoint size;
    };
    // Sizes come from the image, not from what the case before left. 100% is half the image's
    // pixels: 1200x600 gives 600x300 for id 2, 300x150 at 50% (id 0) and the full 1200x600 at 200%
    // (id 4).
    for (const Case& c : {Case{0, {300, 150}}, Case{2, {600, 300}}, Case{4, {1200, 600}}}) {
        panel.RunSettingsCommand(c.id, multis);
        EXPECT_EQ(panel.size, c.size) << c.id;
    }
}

// A zoom to a smaller size is drawn at once at that size, also through GL
// in a host that carries out its embedded window's resizes only later (as
// Ardour's toolkit does): the frames painted before went to the old size,
// and the editor showed its old picture cut to the corner until some other
// event repainted it.
TEST_F(YSettingsMenuTests, AZoomDownThroughGLIsRedrawnOnceTheHostGrantsTheSize) {
    static YMemoryStream bytes;
    // Two halves of different colours let a single pixel tell a scaled picture from one that was
    // merely cut off.
    constexpr uint32_t kLeft = 0xFFC00000, kRight = 0xFF0000C0;
    YBitmap bitmap(800, 400);
    for (int32_t y = 0; y < 400; ++y)
        for (int32_t x = 0; x < 800; ++x) bitmap.GetPixels()[y * 800 + x] = x < 400 ? kLeft : kRight;
    WriteYIMGImage(bitmap, bytes);
    RegisterImageResource(GetGlobalImageRegistry(), YString::Static("zoomhalves"), bytes.GetData(),
                          int32_t(bytes.GetSize()));
    // Has to be set before the native window is created below, because the test is about the GL
    // painter.
    YWindows::GetGlobalSettings().enable = 2;
    YX11TestHost wide(500, 300);
    Plugin plugin("<plugin/>");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), plugin);
    panel.LoadBackground(YString::Static("zoomhalves"));
    panel.Clear(YControlFlag::GrowToMinimal);
    panel.Clear(YControlFlag::MoveToScreenCenter);
    // 100% of the 800x400 image is 400x200. A zoom id needs no switch list, so an empty one will
    // do.
    panel.RunSettingsCommand(2, {});
    ASSERT_EQ(panel.size, (YPoint{400, 200}));
    ASSERT_TRUE(panel.RecreateNativeWindow(false, true));
    ASSERT_TRUE(panel.SetHostParent(wide.Window()));
    panel.ShowWindow();
    wide.Pump(300);
    if (!dynamic_cast<OpenGLWindowPainter*>(panel.GetWindowPainter()))
        GTEST_SKIP() << "no OpenGL on this X server: the editor paints in software";
    // Drops the top byte, so that only the colour counts; the expected values are masked the same
    // way.
    const auto at = [](const YBitmap& shot, int32_t x, int32_t y) {
        return shot.GetPixels()[y * shot.GetWidth() + x] & 0xFFFFFF;
    };
    // What the screen shows: the host's window, newest on the server, lies
    // at its origin; a capture of the window itself leaves out a GL child.
    const auto capture = [&] {
        YBitmap shot(400, 200);
        X11Window::ReadPixels(wide.Display(), wide.Display().Root(), 0, 0, 400, 200, shot.GetPixels());
        return shot;
    };
    const YBitmap before = capture();
    // Shows that the first picture really reached the screen: x 300 of 400 lies in the right half.
    // Without this a blank window could pass for a redraw problem later.
    ASSERT_EQ(at(before, 300, 100), kRight & 0xFFFFFF);

    // Has to be in place before the zoom. The panel then takes its new size at once while the
    // window's own resize waits for Grant, and the frames painted in between meet the old window
    // size.
    X11TestResizeHolder holder(wide.Window());
    ASSERT_TRUE(holder.IsReady());
    panel.RunSettingsCommand(0, {});
    ASSERT_EQ(panel.size, (YPoint{200, 100}));
    wide.Pump(200);
    // Zero would mean that no resize was held back, and the checks below would prove nothing about
    // a late one.
    EXPECT_GT(holder.Grant(), 0);
    wide.Pump(300);
    const YBitmap after = capture();
    wide.SaveScreenshot(after, "ZoomDownThroughGL");
    // The halves now meet at x 100, so x 150 is in the right colour. An old picture cut to the
    // corner would still have its middle at x 200 and show the left colour here. At x 250 the
    // editor has ended and the host's background shows.
    EXPECT_EQ(at(after, 150, 50), kRight & 0xFFFFFF) << "the old picture stayed";
    EXPECT_EQ(at(after, 50, 50), kLeft & 0xFFFFFF);
    EXPECT_EQ(at(after, 250, 50), YX11TestHost::kBackground & 0xFFFFFF);
    panel.DestroyNativeWindow();
}

class RecordingErrors : public YDialogServices {
public:
    void ShowErrorBox(YControl&, const YString& message) override { messages.push_back(message); }
    std::vector<YString> messages;
};

TEST_F(YSettingsMenuTests, AMenuElementWithoutTargetIsShownAsAnError) {
    Plugin broken(R"(<plugin><menu/></plugin>)");
    YPluginEditorPanel panel(gui.module.GetContextControl(), YString::Static("Editor"), broken);
    RecordingErrors errors;
    // Install gives back the services it replaces. They are put back before the checks, because
    // errors is a local object and must not stay installed when the test ends.
    YDialogServices* previous = YDialogServices::Install(&errors);
    panel.ShowSettingsMenu();
    YDialogServices::Install(previous);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], YString::Static("Could not find required attribute (target)."));
}

// Presses keys in the first menu the window shows, one a tick once it has
// the focus; cancels it at the deadline.
class MenuKeys : public ControlTimer {
public:
    MenuKeys(YControl& window, YX11TestHost& host, std::vector<unsigned long> keys)
        : window(window), host(host), keys(std::move(keys)) {}
    // Sends at most one key a tick, so the menu can handle each before the next. The ticks have to
    // keep coming while the menu call is still open, as nothing else would close the menu.
    void OnTimer() override {
        if (deadline.Passed()) {
            gaveUp = true;
            if (menu) menu->CloseWithResult(2);
            Stop();
            return;
        }
        // The menu lives on the stack of the menu call: once it is no
        // longer owned it is gone.
        bool listed = false;
        // Compares addresses only, since a menu that has gone must not be dereferenced.
        for (YControl* owned : window.ownedWindows) listed = listed || owned == menu;
        if (menu && !listed) {
            gone = true;
            Stop();
            return;
        }
        if (!menu)
            for (YControl* owned : window.ownedWindows)
                if (auto* m = dynamic_cast<YMenu*>(owned);
                    m && YGUIBasics::InstalledWindowSystem()->IsVisible(*m))
                    menu = m;
        // Keys go to the window that has the focus, so the sequence waits here and does not
        // advance until the menu has it.
        if (!menu || !YX11TestHost::HasFocus(*menu)) return;
        // The last key closes the menu, so the picture is taken just before it: with nine keys,
        // when next is 8. This uses up the tick; the width is then no longer 0, and the next tick
        // sends the key.
        if (next == keys.size() - 1 && shot.GetWidth() == 0) {
            menu->RepaintNow();
            shot.Create(500, 600);
            X11Window::ReadPixels(host.Display(), host.Display().Root(), 0, 0, 500, 600, shot.GetPixels());
            return;
        }
        if (next < keys.size()) host.Key(keys[next++]);
    }
    YControl& window;
    YX11TestHost& host;
    std::vector<unsigned long> keys;
    // Set once and not cleared when the menu goes, so afterwards it only tells that a menu was
    // found.
    YMenu* menu = nullptr;
    YBitmap shot;
    size_t next = 0;
    // Shorter than the wait of 10000 that the tests give Pump, so a stuck menu is cancelled while
    // they are still waiting.
    YTestDeadline deadline{8.0};
    bool gaveUp = false;
    // Set only after a menu was seen and then left ownedWindows, so it stays false if no menu
    // opened at all. The tests wait for it.
    bool gone = false;
};

TEST_F(YSettingsMenuTests, TheMenuRequestOpensTheMenuAndAZoomEntryResizesTheEditor) {
    static YMemoryStream bytes;
    YBitmap bitmap(800, 400);
    WriteYIMGImage(bitmap, bytes);
    RegisterImageResource(GetGlobalImageRegistry(), YString::Static("settingsscreen"), bytes.GetData(),
                          int32_t(bytes.GetSize()));
    Plugin plugin(R"(<plugin><menu target="oversampling"/><menu target="1"/></plugin>)");
    auto* root = new YControl(gui.module.GetContextControl(), YString::Static("host"));
    root->size = {100, 100};
    root->Clear(YControlFlag::GrowToMinimal);
    auto* panel = new YPluginEditorPanel(root, YString::Static("Editor"), plugin);
    panel->LoadBackground(YString::Static("settingsscreen"));
    root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(200);
    host.MoveTo(10, 10);
    host.Pump(100);
    // Oversampling OFF, 2x, 4x, 8x, the switch, the separator, 50%, 75%,
    // 100%: Down nine times skips the separator.
    constexpr unsigned long kDown = 0xff54, kReturn = 0xff0d;
    // The first Down lands on OFF, the fifth on the switch and the sixth, past the separator, on
    // 50%. The eighth reaches 100%, which is 400x200 for the 800x400 image.
    MenuKeys keys(*root, host, {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kReturn});
    keys.Start(20);
    // The request is posted and handled inside Pump. The timer has to be running by then, because
    // the open menu waits for its keys.
    panel->menuRequested.Post(YControlRecord{nullptr, panel, nullptr});
    host.Pump(10000, [&] { return keys.gone; });
    keys.Stop();
    EXPECT_FALSE(keys.gaveUp);
    ASSERT_NE(keys.menu, nullptr);
    EXPECT_EQ(panel->size, (YPoint{400, 200}));
    ASSERT_GT(keys.shot.GetWidth(), 0);
    host.SaveScreenshot(keys.shot, "SettingsMenu");
    delete root;
}

} // namespace YSettingsMenuTestsDetail

namespace YSettingsMenuTestsDetail {

// The description's "menu" button opens the settings menu, and its copy
// entry reaches the plug-in; a right click on the background opens it too.
TEST_F(YSettingsMenuTests, TheDescriptionsMenuButtonOpensTheMenu) {
    static YMemoryStream screen, button;
    WriteYIMGImage(YBitmap(400, 200), screen);
    WriteYIMGImage(YBitmap(40, 80), button);
    RegisterImageResource(GetGlobalImageRegistry(), YString::Static("menuscreen"), screen.GetData(),
                          int32_t(screen.GetSize()));
    RegisterImageResource(GetGlobalImageRegistry(), YString::Static("menubutton"), button.GetData(),
                          int32_t(button.GetSize()));
    Plugin plugin(R"(<plugin Background="menuscreen">
        <control target="menu" pos="0,0" image="menubutton"/></plugin>)");
    auto* root = new YControl(gui.module.GetContextControl(), YString::Static("host"));
    root->size = {400, 200};
    root->Clear(YControlFlag::GrowToMinimal);
    auto* panel = new YPluginEditorPanel(root, YString::Static("Editor"), plugin);
    panel->LoadGUIDescription();
    panel->SetSize(400, 200);
    root->CreateNativeWindow(YString::Static("editor"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(200);
    // The one control in the description becomes the panel's first child, as a button.
    auto* menuButton = dynamic_cast<YSkinKnobButton*>(panel->GetChild(0));
    ASSERT_NE(menuButton, nullptr);
    // 50%, 75%, 100%, 150%, 200%, Copy settings.
    constexpr unsigned long kDown = 0xff54, kReturn = 0xff0d;
    // This description has no menu elements, so the list starts at 50% and the sixth Down reaches
    // Copy settings, the command 220.
    MenuKeys keys(*root, host, {kDown, kDown, kDown, kDown, kDown, kDown, kReturn});
    keys.Start(20);
    // The release alone is enough to open the menu. It is sent straight to the button, one pixel
    // inside its corner.
    YInputEvent up;
    up.Type = kLeftUp;
    up.X = menuButton->totalPosition.x + 1;
    up.Y = menuButton->totalPosition.y + 1;
    menuButton->OnEvent(up);
    host.Pump(10000, [&] { return keys.gone; });
    keys.Stop();
    EXPECT_FALSE(keys.gaveUp);
    EXPECT_NE(keys.menu, nullptr);
    EXPECT_EQ(plugin.commands, (std::vector<int32_t>{220}));

    // A right click on the background, away from the button, opens it too.
    constexpr unsigned long kEscape = 0xff1b;
    // A new object, as the first has used up its keys and is marked gone. Its only key is also its
    // last, so the picture is taken before Escape is sent.
    MenuKeys escape(*root, host, {kEscape});
    escape.Start(20);
    for (int32_t type : {int32_t(kRightDown), int32_t(kRightUp)}) {
        YInputEvent click;
        click.Type = type;
        // The point 300, 150 lies inside the 400x200 panel and far from the button at 0, 0. The
        // click goes through root, so it has to find its way to the background by position.
        click.X = panel->totalPosition.x + 300;
        click.Y = panel->totalPosition.y + 150;
        root->DispatchEvent(click);
    }
    host.Pump(10000, [&] { return escape.gone; });
    escape.Stop();
    EXPECT_FALSE(escape.gaveUp);
    EXPECT_NE(escape.menu, nullptr);
    // Still the single 220 from the first menu: leaving with Escape runs no command.
    EXPECT_EQ(plugin.commands, (std::vector<int32_t>{220}));
    delete root;
}

} // namespace YSettingsMenuTestsDetail
